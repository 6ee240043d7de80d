/*
 * Turns long Markdown texts into styled, measured and sectioned blocks on a worker, and hands them
 * back on the main queue. MarkdownPreparer::prepared first answers from its last result, then from
 * a process-wide list of the four newest results. Otherwise it starts a job through start, or
 * queues the request as next_ behind the job on its way. When a job finishes, its callback records
 * the result in that list and in lastRequest_ and last_, starts the queued request, and then calls
 * ready_. All of this state is touched only on the main queue.
 */
#include "chat/messages/markdown_preparation.h"

#include <algorithm>
#include <list>
#include <utility>

#include "dispatch/weak_guard.h"

namespace tz {
namespace {

// Section heights are estimated at the usual width of a message's text.
constexpr double kSectionHeight = 300;
// Sections are cut at this fixed width, so the cut does not depend on the width of the view that
// shows them.
constexpr double kNominalWidth = 320;
// At most this many results are kept; keepPrepared drops the oldest when one more is added.
constexpr std::size_t kPreparedCapacity = 4;

struct PreparedEntry {
  std::shared_ptr<const MarkdownRequest> request;
  std::shared_ptr<const PreparedMarkdown> prepared;
};

// The most recent long texts prepared, newest first. Main queue only.
std::list<PreparedEntry>& recentlyPrepared() {
  static auto* recent = new std::list<PreparedEntry>;  // its texts are let go of with the process
  return *recent;
}

std::shared_ptr<const PreparedMarkdown> findPrepared(const MarkdownRequest& request) {
  auto& recent = recentlyPrepared();
  const auto found = std::find_if(recent.begin(), recent.end(), [&](const PreparedEntry& entry) {
    return *entry.request == request;
  });
  if (found == recent.end()) return nullptr;
  // A hit moves to the front, so the list stays ordered by most recent use and the eviction in
  // keepPrepared drops the least recently used entry.
  recent.splice(recent.begin(), recent, found);
  return found->prepared;
}

void keepPrepared(std::shared_ptr<const MarkdownRequest> request,
                  std::shared_ptr<const PreparedMarkdown> prepared) {
  auto& recent = recentlyPrepared();
  recent.push_front({std::move(request), std::move(prepared)});
  if (recent.size() > kPreparedCapacity) recent.pop_back();
}

// The theme with its colours as they are in the scheme.
MarkdownTheme resolvedIn(MarkdownTheme theme, ui::ColorScheme scheme) {
  const UserInterfaceStyle style =
      scheme == ui::ColorScheme::dark ? UserInterfaceStyle::dark : UserInterfaceStyle::light;
  // The theme is taken by value, so resolving the colours overwrites only this copy.
  for (Color* color :
       {&theme.textColor, &theme.secondaryTextColor, &theme.linkColor, &theme.inlineCodeBackground,
        &theme.codeBlockBackground, &theme.codeBlockTextColor, &theme.separatorColor})
    *color = color->resolved(style);
  return theme;
}

}  // namespace

bool operator==(const MarkdownRequest& a, const MarkdownRequest& b) {
  // The cheap checks come first (sizes, flags, scheme, then the resolved themes); the full text
  // comparison, the costliest for long texts, runs last.
  return a.text.size() == b.text.size() && a.keepsLineBreaks == b.keepsLineBreaks &&
         a.scheme == b.scheme && resolvedIn(a.theme, a.scheme) == resolvedIn(b.theme, b.scheme) &&
         a.text == b.text;
}

PreparedMarkdown prepareMarkdown(const MarkdownDocument& document, const MarkdownTheme& theme,
                                 const CodeBlockHighlighter& highlighter,
                                 const CancellationToken& token) {
  PreparedMarkdown prepared;
  prepared.blocks = styleMarkdown(document, theme, highlighter);
  token.throwIfCancelled();
  // gaps[0] stays 0 because the first block has nothing above it. Between two blocks the larger
  // spacing wins: 12 after and 8 before give a gap of 12, not 20.
  prepared.gaps.assign(prepared.blocks.size(), 0);
  for (std::size_t i = 1; i < prepared.blocks.size(); ++i)
    prepared.gaps[i] =
        std::max(prepared.blocks[i - 1].spacingAfter, prepared.blocks[i].spacingBefore);
  // tables has one entry per block so that it can be indexed by block index; the entries of
  // non-table blocks stay default.
  prepared.tables.resize(prepared.blocks.size());
  for (std::size_t i = 0; i < prepared.blocks.size(); ++i) {
    if (prepared.blocks[i].kind == StyledBlockKind::table)
      prepared.tables[i] = measureTable(prepared.blocks[i], token);
  }
  prepared.sections =
      splitIntoSections(prepared.blocks, prepared.gaps, kNominalWidth, kSectionHeight, theme);
  return prepared;
}

// Cancels the job on its way, so the text of a view that is gone is not prepared any further.
MarkdownPreparer::~MarkdownPreparer() { task_.cancel(); }

std::shared_ptr<const PreparedMarkdown> MarkdownPreparer::prepared(
    const MarkdownRequest& request, const CodeBlockHighlighter& highlighter,
    std::function<void()> ready) {
  // This is the request already shown, so nothing changes, not even the ready callback.
  if (lastRequest_ && *lastRequest_ == request) return last_;
  // The request was found among the recent results. Any pending or queued job is dropped and the
  // callback is cleared, because the answer is returned right away.
  if (auto kept = findPrepared(request)) {
    task_.cancel();
    pending_.reset();
    next_.reset();
    ready_ = nullptr;
    lastRequest_ = std::make_shared<const MarkdownRequest>(request);
    last_ = kept;
    return last_;
  }
  // Every path below leaves a job still to come, so the newest callback replaces the previous one.
  ready_ = std::move(ready);
  // Asking again for the request on its way drops the queued request, which is no longer the
  // newest.
  if (pending_ && *pending_ == request) {
    next_.reset();
    return last_;
  }
  if (next_ && *next_->request == request) return last_;
  auto job = std::make_shared<const MarkdownRequest>(request);
  // A text that grows (an answer coming in) shows each text prepared in
  // turn: the one on its way finishes, the newest waits for it.
  if (pending_) {
    next_ = std::make_unique<Next>(Next{std::move(job), highlighter});
  } else {
    start(std::move(job), highlighter);
  }
  return last_;
}

void MarkdownPreparer::start(std::shared_ptr<const MarkdownRequest> job,
                             const CodeBlockHighlighter& highlighter) {
  // pending_ marks the running job. The completion compares against it by pointer, so a job
  // cleared in prepared() has its result ignored.
  pending_ = job;
  task_ = runTaskOn(
      workers_,
      [job, highlighter](const CancellationToken& token) {
        const MarkdownDocument document =
            parseMarkdown(job->text, MarkdownOptions{job->keepsLineBreaks}, token);
        token.throwIfCancelled();
        return std::make_shared<const PreparedMarkdown>(
            prepareMarkdown(document, job->theme, highlighter, token));
      },
      guardWeak(*this, [job](MarkdownPreparer& preparer,
                             TaskResult<std::shared_ptr<const PreparedMarkdown>> result) {
        // This is not the job the preparer is waiting for (it was cleared when a kept result was
        // returned), so its result is dropped and not kept.
        if (preparer.pending_ != job) return;
        preparer.pending_.reset();
        // A text that cannot be parsed keeps what is shown.
        if (result.hasValue()) {
          keepPrepared(job, result.value());
          preparer.lastRequest_ = job;
          preparer.last_ = result.value();
        }
        // The queued request starts even after a failure, and before ready runs, so pending_ shows
        // whether more work is coming.
        if (auto next = std::move(preparer.next_)) preparer.start(next->request, next->highlighter);
        if (!result.hasValue()) return;
        // Copied first, because clearing ready_ below would otherwise destroy the function that is
        // about to run.
        std::function<void()> ready = preparer.ready_;
        // ready_ stays set while another job is on its way, so the callback fires again for that
        // job; otherwise it is cleared so it runs only once.
        if (!preparer.pending_) preparer.ready_ = nullptr;
        if (ready) ready();
      }));
}

}  // namespace tz
