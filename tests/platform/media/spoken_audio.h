/*
 * Helpers for the speech tests. One runs a speech synthesizer as a child process to write a WAV
 * file. The others split text into words at whitespace and score a transcription against its
 * reference by word edit distance.
 */
#pragma once

#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace tz::testing {

// Speaks `sentence` into a WAV file with espeak-ng (a US-English male voice,
// 22050 Hz); false when
// the program is missing or fails.
inline bool speakToWav(const std::string& sentence, const std::filesystem::path& file) {
  std::vector<std::string> args = {"espeak-ng", "-v", "en-us+edward", "-s",
                                   "140",       "-w", file.string(),  sentence};
  std::vector<char*> argv;
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  // posix_spawnp looks the program up on PATH and passes this process's environment. A spawn
  // failure, a wait failure, a non-zero exit or an absent file each give false.
  if (posix_spawnp(&pid, "espeak-ng", nullptr, nullptr, argv.data(), environ) != 0) return false;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 && std::filesystem::exists(file);
}

inline std::vector<std::string> words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> result;
  for (std::string word; in >> word;) result.push_back(word);
  return result;
}

// 1 - (word edit distance / reference length).
inline double wordAccuracy(const std::string& reference, const std::string& hypothesis) {
  const auto ref = words(reference);
  const auto hyp = words(hypothesis);
  // d[i][j] is the fewest word insertions, deletions and substitutions that turn the first i
  // reference words into the first j heard words. Words match exactly, so case and attached
  // punctuation count; e.g. "a b c" against "a c" gives 1 and an accuracy of about 0.67.
  std::vector<std::vector<std::size_t>> d(ref.size() + 1, std::vector<std::size_t>(hyp.size() + 1));
  for (std::size_t i = 0; i <= ref.size(); ++i) d[i][0] = i;
  for (std::size_t j = 0; j <= hyp.size(); ++j) d[0][j] = j;
  for (std::size_t i = 1; i <= ref.size(); ++i) {
    for (std::size_t j = 1; j <= hyp.size(); ++j) {
      d[i][j] = std::min(
          {d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (ref[i - 1] == hyp[j - 1] ? 0 : 1)});
    }
  }
  // An empty reference scores 1 only against an empty hypothesis. Otherwise many extra words push
  // the score below 0: "a" against "b c d" gives 1 - 3 = -2.
  if (ref.empty()) return hyp.empty() ? 1.0 : 0.0;
  return 1.0 - static_cast<double>(d[ref.size()][hyp.size()]) / static_cast<double>(ref.size());
}

}  // namespace tz::testing
