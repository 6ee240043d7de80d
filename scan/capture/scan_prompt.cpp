/*
 * Maps each scan mode to the text shown as the user's message and, for homework and translator
 * only, a format context that wraps that text.
 */
#include "scan/capture/scan_prompt.h"

namespace tz {

ScanPrompt scanPrompt(ScanMode mode, const Language& translateLanguage) {
  switch (mode) {
    case ScanMode::songSearch:
      return {"What is it", std::nullopt};
    case ScanMode::homework:
      return {"Solve this step-by-step", "%@.\nWrite math expressions in LaTex."};
    case ScanMode::translator:
      // Only the translator prompt depends on the language, through its English name.
      return {"Translate text in the photo to " + translateLanguage.englishName(),
              "%@.\nInsert new lines or bullets where necessary."};
    case ScanMode::objectDetector:
      return {"What is it?", std::nullopt};
    case ScanMode::plantDetector:
      return {"What plant is it?", std::nullopt};
    case ScanMode::animalDetector:
      return {"What animal is it?", std::nullopt};
    case ScanMode::coinDetector:
      return {"What coin is it?", std::nullopt};
  }
  // Reached only for a ScanMode value outside the listed cases, such as one cast from an unknown
  // raw value.
  return {"What is it?", std::nullopt};
}

}  // namespace tz
