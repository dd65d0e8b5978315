// A block-compressed image expanded into 32-bit pixels for the paths that take no
// compressed pixels (the software image, plain device textures), leaving the caller's
// image as it is.
#pragma once

#include <climits>
#include <cstdint>
#include <cstring>

#include "media/core/memory.h"
#include "media/graphics/base_image.h"

// Released with the object; a plain image is used as it stands.
class ExpandedImage {
 public:
  explicit ExpandedImage(const BaseImage* image) : source_(image) {
    if (image == nullptr || image->Format.BlockKind == 0) return;
    const int64_t blockBytes = image->Format.BlockKind == 1 ? 8 : 16;
    const int64_t bytes = (int64_t{image->Width} + 3) / 4 * ((int64_t{image->Height} + 3) / 4) * blockBytes;
    if (image->Width < 1 || image->Height < 1 || image->Pixels == nullptr || bytes > INT32_MAX) {
      failed_ = true;
      return;
    }
    copy_ = *image;
    copy_.Pixels = static_cast<uint8_t*>(QZ_ALLOC(static_cast<size_t>(bytes)));
    if (copy_.Pixels == nullptr) {
      failed_ = true;
      return;
    }
    std::memcpy(copy_.Pixels, image->Pixels, static_cast<size_t>(bytes));
    failed_ = DecompressDxtBaseImage(&copy_) != 0;
    expanded_ = true;
  }
  ~ExpandedImage() {
    if (expanded_) ReleaseBaseImage(&copy_);
  }
  ExpandedImage(const ExpandedImage&) = delete;
  ExpandedImage& operator=(const ExpandedImage&) = delete;

  bool Failed() const { return failed_; }
  const BaseImage* Get() const { return expanded_ ? &copy_ : source_; }

 private:
  const BaseImage* source_;
  BaseImage copy_{};
  bool expanded_ = false;
  bool failed_ = false;
};

