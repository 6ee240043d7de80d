#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "chat/messages/markdown_sections.h"
#include "dispatch/task.h"
#include "dispatch/worker_pool.h"
#include "swiftui/types.h"
#include "text/markdown.h"
#include "text/markdown_style.h"
#include "text/markdown_theme.h"

namespace tz {

// The styled blocks of a Markdown text, the space above each, and the
// sections a long text is laid out in.
struct PreparedMarkdown {
  std::vector<StyledBlock> blocks;
  std::vector<double> gaps;
  MarkdownSections sections;
};

// Styles a parsed document and cuts it into sections. The token is looked
// at between the steps.
PreparedMarkdown prepareMarkdown(const MarkdownDocument& document, const MarkdownTheme& theme,
                                 const CodeBlockHighlighter& highlighter,
                                 const CancellationToken& token = {});

// What a prepared text depends on. The highlighter follows the colour
// scheme, so the scheme stands for it. Themes are the same when they look
// the same in the scheme (each view makes its own dynamic colours).
struct MarkdownRequest {
  std::string text;
  bool keepsLineBreaks = false;
  MarkdownTheme theme;
  ui::ColorScheme scheme = ui::ColorScheme::light;

  friend bool operator==(const MarkdownRequest& a, const MarkdownRequest& b);
};

// Texts at least this long (bytes) are parsed and styled on a worker.
constexpr std::size_t kBackgroundMarkdownBytes = 64 * 1024;

// Prepares the long text of one view on a worker, one request at a time:
// a new request cancels the one on its way, and so does destruction.
// Results are kept for the most recent long texts, so a view built again
// does not prepare again. Main queue only.
class MarkdownPreparer : public std::enable_shared_from_this<MarkdownPreparer> {
 public:
  explicit MarkdownPreparer(WorkerPool& workers = WorkerPool::shared()) : workers_(workers) {}
  ~MarkdownPreparer();
  MarkdownPreparer(const MarkdownPreparer&) = delete;
  MarkdownPreparer& operator=(const MarkdownPreparer&) = delete;

  // The text prepared for `request` when it is ready. Otherwise the request
  // goes to a worker, unless it is on its way, and this gives the last
  // text this preparer made (empty before the first); `ready` runs on the
  // main queue once the request is prepared.
  std::shared_ptr<const PreparedMarkdown> prepared(const MarkdownRequest& request,
                                                   const CodeBlockHighlighter& highlighter,
                                                   std::function<void()> ready);

  // The work of the latest request that went to a worker.
  const Task& task() const { return task_; }

 private:
  void finish(std::shared_ptr<const MarkdownRequest> request,
              std::shared_ptr<const PreparedMarkdown> prepared);

  WorkerPool& workers_;
  std::shared_ptr<const MarkdownRequest> pending_;
  Task task_;
  std::function<void()> ready_;
  std::shared_ptr<const MarkdownRequest> lastRequest_;
  std::shared_ptr<const PreparedMarkdown> last_;
};

}  // namespace tz
