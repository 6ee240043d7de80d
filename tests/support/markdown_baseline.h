// A long Markdown answer and cmark-gfm's own HTML rendering of it: the
// baseline the Markdown benchmarks print their ratio against.
#pragma once

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm.h>

#include <cstdlib>
#include <string>

namespace tz::testing {

// Appends the same section, {n} included, until the text reaches at least 50 KiB, so the result
// slightly overshoots.
inline std::string fiftyKilobyteAnswer() {
  // Covers headings, emphasis, nested lists, strikethrough, task items, a quote, a fenced block
  // and a table, exercising both core and extension syntax.
  const std::string section =
      "## Step {n}: reading the data\n"
      "First we **load** the file with *pandas* and check the `dtypes`; see "
      "[the docs](https://pandas.example.org/read_csv) for options.\n\n"
      "1. Open the file\n"
      "   - check the header\n"
      "   - skip ~~bad~~ empty rows\n"
      "2. Convert the dates\n\n"
      "- [x] parsed\n- [ ] validated\n\n"
      "> Tip: keep the raw data untouched.\n\n"
      "```python\nimport pandas as pd\ndf = pd.read_csv(\"data.csv\", parse_dates=[\"day\"])\n"
      "print(df.describe())\n```\n\n"
      "| column | type | nulls |\n|:--|:--:|--:|\n| day | date | 0 |\n| amount | float | 3 |\n\n";
  std::string text;
  for (int n = 1; text.size() < 50 * 1024; ++n) text += section;
  return text;
}

inline std::string cmarkHtml(const std::string& text) {
  // Extensions must be registered before cmark_find_syntax_extension can find them by name.
  cmark_gfm_core_extensions_ensure_registered();
  // With this option the parser replaces invalid UTF-8 sequences instead of passing them through.
  cmark_parser* parser = cmark_parser_new(CMARK_OPT_VALIDATE_UTF8);
  for (const char* name : {"table", "strikethrough", "autolink", "tagfilter", "tasklist"}) {
    cmark_parser_attach_syntax_extension(parser, cmark_find_syntax_extension(name));
  }
  cmark_parser_feed(parser, text.data(), text.size());
  cmark_node* document = cmark_parser_finish(parser);
  // Passing the parser's extension list lets the renderer emit extension nodes such as tables and
  // task items.
  char* html =
      cmark_render_html(document, CMARK_OPT_DEFAULT, cmark_parser_get_syntax_extensions(parser));
  std::string result(html);
  // The rendered buffer belongs to the caller, so it is freed once copied into result.
  free(html);
  cmark_node_free(document);
  cmark_parser_free(parser);
  return result;
}

}  // namespace tz::testing
