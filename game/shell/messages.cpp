/*
 * Formats message text, writes it into the file "log" by replacing the file's whole contents, then
 * shows it in a box. LogAndShowText is the path every shown message takes. A thread-local count of
 * live holding HeldBackBoxes makes it, and LogAndShowTextOnce, return early. FirstTimeMet and
 * LogAndShowTextOnce share one per-run set, so a key and a text with the same wording count as the
 * same entry.
 */
#include "game/shell/messages.h"

#include <cstdarg>
#include <cstdio>
#include <set>
#include <vector>

#include "media/qzlib.h"

namespace {

constexpr char kBoxTitle[] = "Message";

// The file's lines end in CR LF, as text written on the system the game was made for.
std::string WithCrLf(const char* text) {
  // Each newline gains a CR in front of it, and a CR LF is appended at the end, so "a\nb" becomes
  // "a\r\nb\r\n".
  std::string out;
  for (const char* p = text; *p != 0; ++p) {
    if (*p == '\n') out.push_back('\r');
    out.push_back(*p);
  }
  out += "\r\n";
  return out;
}

}  // namespace

std::string FormatMessageText(const char* format, ...) {
  va_list args;
  va_start(args, format);
  // The sizing call consumes a va_list, so it works on a copy and leaves args intact for the real
  // write.
  va_list copy;
  va_copy(copy, args);
  // With a null buffer vsnprintf only returns the length it needs: "%d" with 255 gives 3, so the
  // buffer gets 4 bytes to hold the terminator.
  const int length = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string out;
  // A negative result (a formatting error) or an empty result leaves the returned text empty.
  if (length > 0) {
    std::vector<char> buffer(static_cast<size_t>(length) + 1);
    std::vsnprintf(buffer.data(), buffer.size(), format, args);
    out.assign(buffer.data(), static_cast<size_t>(length));
  }
  va_end(args);
  return out;
}

bool ReplaceFileContents(const char* name, const std::string& bytes) {
  const std::string temporary = std::string(name) + ".tmp";
  std::FILE* file = std::fopen(temporary.c_str(), "wb");
  if (file == nullptr) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  const bool closed = std::fclose(file) == 0;
  // On any failure the temporary file is removed and the named file keeps its earlier contents.
  if (!written || !closed || std::rename(temporary.c_str(), name) != 0) {
    std::remove(temporary.c_str());
    return false;
  }
  return true;
}

void MessageAndWriteLog(const char* text) {
  if (!ReplaceFileContents("log", WithCrLf(text != nullptr ? text : ""))) {
    plat::MessageBox(nullptr, "MessageAndWriteLog:ファイルが開けません", kBoxTitle, 0);
  }
}

namespace {

// The HeldBackBoxes alive on this thread that hold.
thread_local int t_boxesHeld = 0;

}  // namespace

HeldBackBoxes::HeldBackBoxes(bool hold) : hold_(hold) {
  if (hold_) ++t_boxesHeld;
}

HeldBackBoxes::~HeldBackBoxes() {
  if (hold_) --t_boxesHeld;
}

void LogAndShowText(const char* text) {
  // The hold is checked before anything is logged, so a held message leaves "log" untouched as
  // well.
  if (t_boxesHeld > 0) return;
  MessageAndWriteLog(text);
  plat::MessageBox(nullptr, text != nullptr ? text : "", kBoxTitle, 0);
}

namespace {

std::set<std::string>& TextsShownOnce() {
  static std::set<std::string> texts;
  return texts;
}

}  // namespace

bool FirstTimeMet(const std::string& key) { return TextsShownOnce().insert(key).second; }

bool LogAndShowTextOnce(const std::string& text) {
  // The hold is tested first so that a held text is never entered in the set, and it can still be
  // shown once the hold ends.
  if (t_boxesHeld > 0 || !FirstTimeMet(text)) return false;
  LogAndShowText(text.c_str());
  return true;
}

void ForgetTextsShownOnce() { TextsShownOnce().clear(); }

void ShowMessage(int32_t first, int32_t second, const char* text) {
  if (text == nullptr) text = "";
  std::string message;
  // Only 255 marks a number as absent. ShowMessage(5, 255, "x") gives "x\n5", while a first of 255
  // with a real second still prints both numbers.
  if (first == 255 && second == 255) {
    message = FormatMessageText("%s", text);
  } else if (second == 255) {
    message = FormatMessageText("%s\n%d", text, first);
  } else {
    message = FormatMessageText("%s\n%d , %d", text, first, second);
  }
  LogAndShowText(message.c_str());
}

void ShowDebugMessage() { LogAndShowText(FormatMessageText("message = %d", 0).c_str()); }
