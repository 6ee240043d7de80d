#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "chat/messages/markdown_sections.h"
#include "chat/messages/markdown_table.h"
#include "dispatch/task.h"
#include "dispatch/worker_pool.h"
#include "swiftui/types.h"
#include "text/markdown.h"
#include "text/markdown_style.h"
#include "text/markdown_theme.h"

namespace tz {

// The styled blocks of a Markdown text, the space above each, the sizes of
// its tables and the sections a long text is laid out in.
struct PreparedMarkdown {
  std::vector<StyledBlock> blocks;
  std::vector<double> gaps;
  std::vector<TableMetrics> tables;  // of each block; empty but for tables
  MarkdownSections sections;
};

// Styles a parsed document, measures its tables and cuts it into sections.
// The token is looked at between the steps.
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

// Texts at least this long (bytes) are parsed and styled on a worker;
// shorter ones where they are shown, so ordinary chats look as they did.
// Rich Markdown (headings, lists, code, tables) takes the main thread about
// 6 ms for 64 KB and a quarter of a second for a megabyte (optimised build).
constexpr std::size_t kBackgroundMarkdownBytes = 64 * 1024;

// Prepares the long text of one view on a worker, one request at a time:
// a request made while another is on its way waits for it (only the newest
// waits); destruction cancels the one on its way.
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
  // main queue once a request is prepared.
  std::shared_ptr<const PreparedMarkdown> prepared(const MarkdownRequest& request,
                                                   const CodeBlockHighlighter& highlighter,
                                                   std::function<void()> ready);

  // The work of the request on its way (or of the last one).
  const Task& task() const { return task_; }

 private:
  struct Next {
    std::shared_ptr<const MarkdownRequest> request;
    CodeBlockHighlighter highlighter;
  };
  void start(std::shared_ptr<const MarkdownRequest> job, const CodeBlockHighlighter& highlighter);

  WorkerPool& workers_;
  std::shared_ptr<const MarkdownRequest> pending_;
  std::unique_ptr<Next> next_;  // asked for while another was on its way
  Task task_;
  std::function<void()> ready_;
  std::shared_ptr<const MarkdownRequest> lastRequest_;
  std::shared_ptr<const PreparedMarkdown> last_;
};

}  // namespace tz
