/*
 * Defines the shared lifecycle, path, time-source and character-set words, holding their defaults
 * until start-up sets them.
 */
#include "media/core/library_state.h"

int g_libInitialised = 0;
int g_libInitInProgress = 0;
int g_libEnding = 0;
int g_libEndRequest = 0;

char g_startDirectory[kQzMaxPath] = {};

int g_perfCounterFlag = 0;
uint64_t g_perfFrequency = 0;
int g_timeStampCounterFlag = 0;
uint64_t g_timeStampRate = 0;

int g_charSetKind = 1;
int g_charSetCodePage = -1;
