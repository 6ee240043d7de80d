/*
 * Splits source text into coloured tokens with one forward scan that serves many languages through
 * shared word sets and look-around tests. Tokenizer walks the text with a single index, and each
 * handler consumes what it recognises, emits it to the sink and advances the index. Bytes that
 * match no rule collect into a run of plain text, which is flushed before any token or whitespace.
 * The sink therefore receives the text in order and without gaps.
 */
#include <string_view>
#include <unordered_set>

#include "text/syntax_highlighter.h"

namespace tz {
namespace {

using Kind = TokenType::Kind;

// One set for every language, so a word that is a keyword anywhere, such as "match" or "self", is
// coloured as one in any code.
const std::unordered_set<std::string_view>& keywords() {
  // Never destroyed: a worker may still colour code while the process exits.
  static const auto& words = *new std::unordered_set<std::string_view>{
      // C and C++
      "auto", "break", "case", "catch", "class", "const", "constexpr", "continue", "default",
      "delete", "do", "else", "enum", "explicit", "extern", "for", "friend", "goto", "if", "inline",
      "namespace", "new", "noexcept", "operator", "private", "protected", "public", "return",
      "sizeof", "static", "struct", "switch", "template", "this", "throw", "try", "typedef",
      "typename", "union", "using", "virtual", "volatile", "while", "nullptr", "true", "false",
      "override", "final", "mutable", "decltype", "co_await", "co_return", "co_yield",
      // Java, Kotlin, C#
      "abstract", "extends", "finally", "implements", "import", "instanceof", "interface",
      "package", "super", "synchronized", "throws", "fun", "val", "var", "when", "null",
      // JavaScript and TypeScript
      "async", "await", "function", "let", "yield", "typeof", "in", "of", "export", "from", "as",
      "undefined", "readonly", "keyof", "declare",
      // Python
      "and", "or", "not", "is", "elif", "def", "lambda", "pass", "raise", "with", "global",
      "nonlocal", "del", "assert", "True", "False", "None", "self",
      // Swift
      "func", "guard", "defer", "extension", "protocol", "init", "deinit", "inout", "where",
      "repeat", "fileprivate", "internal", "nil", "rethrows", "mutating", "weak", "lazy",
      "typealias", "Self",
      // Go and Rust
      "chan", "fallthrough", "go", "range", "select", "fn", "mut", "impl", "trait", "pub", "mod",
      "use", "loop", "dyn", "unsafe", "crate", "ref", "move", "match"};
  return words;
}

// Lower-case type names; words that start with a capital are treated as types separately, in
// identifier().
const std::unordered_set<std::string_view>& builtinTypes() {
  // Never destroyed: a worker may still colour code while the process exits.
  static const auto& words = *new std::unordered_set<std::string_view>{
      "int",      "long",     "short",    "unsigned", "signed",  "float",   "double",  "char",
      "bool",     "void",     "size_t",   "int8_t",   "int16_t", "int32_t", "int64_t", "uint8_t",
      "uint16_t", "uint32_t", "uint64_t", "str",      "list",    "dict",    "tuple",   "set",
      "bytes",    "string",   "number",   "boolean",  "any",     "byte",    "rune",    "i8",
      "i16",      "i32",      "i64",      "u8",       "u16",     "u32",     "u64",     "f32",
      "f64",      "usize",    "isize",    "int64",    "float64", "boolean"};
  return words;
}

// Words accepted after "#"; hash() decides whether the token takes the word or the rest of the
// line.
const std::unordered_set<std::string_view>& directives() {
  // Never destroyed: a worker may still colour code while the process exits.
  static const auto& words = *new std::unordered_set<std::string_view>{
      "include",   "define",   "undef",   "if",     "ifdef",    "ifndef", "elif",
      "else",      "endif",    "pragma",  "error",  "warning",  "line",   "import",
      "available", "selector", "keyPath", "region", "endregion"};
  return words;
}

// Every byte from 0x80 up counts, so the bytes of a UTF-8 encoded letter stay inside one
// identifier.
bool isIdentifierStart(char c) {
  const auto u = static_cast<unsigned char>(c);
  return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u == '_' || u == '$' || u >= 0x80;
}
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isIdentifierPart(char c) { return isIdentifierStart(c) || isDigit(c); }
bool isWhitespace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}
bool isUpper(char c) { return c >= 'A' && c <= 'Z'; }

// Holds a view of the code and a reference to the sink, so both must outlive run(); one is built
// per tokenize call.
class Tokenizer {
 public:
  Tokenizer(std::string_view code, TokenSink& sink) : code_(code), sink_(sink) {}

  // The order of the tests matters: a "//" inside a string is never seen as a comment because
  // quoted() has already consumed the string. A '.' starts a number only when a digit follows and
  // no identifier character comes before it, so in ".5" the dot belongs to the number, while in
  // "t.0" the dot stays plain and only "0" is a number.
  void run() {
    while (i_ < code_.size()) {
      const char c = code_[i_];
      if (isWhitespace(c)) {
        whitespace();
      } else if (startsWith("//")) {
        token(lineEnd(i_), Kind::comment);
      } else if (startsWith("/*")) {
        const std::size_t close = code_.find("*/", i_ + 2);
        // An unclosed block comment runs to the end of the text.
        token(close == std::string_view::npos ? code_.size() : close + 2, Kind::comment);
      } else if (c == '#') {
        hash();
      } else if (c == '@' && i_ + 1 < code_.size() && isIdentifierStart(code_[i_ + 1])) {
        // A name after '@', as in "@Override", becomes one preprocessing token; a lone '@' falls
        // through to plain text.
        token(identifierEnd(i_ + 1), Kind::preprocessing);
      } else if (c == '"' || c == '\'' || c == '`') {
        quoted(c);
      } else if (isDigit(c) || (c == '.' && i_ + 1 < code_.size() && isDigit(code_[i_ + 1]) &&
                                !(i_ > 0 && isIdentifierPart(code_[i_ - 1])))) {
        number();
      } else if (isIdentifierStart(c)) {
        identifier();
      } else {
        // Any other byte, such as an operator or a bracket, joins the pending plain run one at a
        // time.
        plain(i_ + 1);
      }
    }
    flushPlain();
  }

 private:
  // i_ never passes the end, and substr clamps there, so near the end this yields a shorter view
  // that simply fails to match.
  bool startsWith(std::string_view prefix) const {
    return code_.substr(i_, prefix.size()) == prefix;
  }

  std::size_t lineEnd(std::size_t from) const {
    const std::size_t end = code_.find('\n', from);
    return end == std::string_view::npos ? code_.size() : end;
  }

  std::size_t identifierEnd(std::size_t from) const {
    while (from < code_.size() && isIdentifierPart(code_[from])) ++from;
    return from;
  }

  // Looks back over spaces and tabs only: true at the start of the text or after a newline, so "
  // #include" counts while "x; #if" does not.
  bool atLineStart() const {
    for (std::size_t k = i_; k > 0; --k) {
      const char c = code_[k - 1];
      if (c == '\n') return true;
      if (c != ' ' && c != '\t') return false;
    }
    return true;
  }

  void flushPlain() {
    if (plainStart_ == std::string_view::npos) return;
    sink_.addPlainText(code_.substr(plainStart_, plainEnd_ - plainStart_));
    plainStart_ = std::string_view::npos;
  }

  // Extending the run to end assumes that consecutive plain calls touch each other, which holds
  // because every other handler flushes first.
  void plain(std::size_t end) {
    if (plainStart_ == std::string_view::npos) plainStart_ = i_;
    plainEnd_ = end;
    i_ = end;
  }

  // Pending plain text is flushed first so that the output keeps text order.
  void token(std::size_t end, Kind kind) {
    flushPlain();
    sink_.addToken(code_.substr(i_, end - i_), TokenType{kind, {}});
    i_ = end;
  }

  void whitespace() {
    flushPlain();
    std::size_t end = i_;
    while (end < code_.size() && isWhitespace(code_[end])) ++end;
    sink_.addWhitespace(code_.substr(i_, end - i_));
    i_ = end;
  }

  // "#include <x>" and other directives at the start of a line take the
  // line; "#available" and the like inside a line take the word; any other
  // "#" starts a comment.
  void hash() {
    const std::size_t wordEnd = identifierEnd(i_ + 1);
    const std::string_view word = code_.substr(i_ + 1, wordEnd - i_ - 1);
    if (!word.empty() && directives().count(word)) {
      // "#!" or "# note" has an empty or unknown word and becomes a comment to the line end.
      token(atLineStart() ? lineEnd(i_) : wordEnd, Kind::preprocessing);
    } else {
      token(lineEnd(i_), Kind::comment);
    }
  }

  void quoted(char quote) {
    // For a backtick the triple form is never searched, because a backtick string already spans
    // lines.
    const std::string_view triple(quote == '`' ? "```" : (quote == '"' ? "\"\"\"" : "'''"));
    if (quote != '`' && startsWith(triple)) {
      // A triple-quoted string ignores escapes and ends at the next matching triple, or at the end
      // of the text when it is unclosed.
      const std::size_t close = code_.find(triple, i_ + 3);
      return token(close == std::string_view::npos ? code_.size() : close + 3, Kind::string);
    }
    // A lifetime ("&'a", "<'a>") is not a quote.
    if (quote == '\'' && i_ > 0 && (code_[i_ - 1] == '&' || code_[i_ - 1] == '<')) {
      return plain(i_ + 1);
    }
    const bool multiline = quote == '`';
    // A backslash skips the next character, so an escaped quote does not close the string; the
    // scan stops at a newline unless the quote is a backtick.
    for (std::size_t k = i_ + 1; k < code_.size(); ++k) {
      const char c = code_[k];
      if (c == '\\') {
        ++k;
      } else if (c == quote) {
        return token(k + 1, Kind::string);
      } else if (c == '\n' && !multiline) {
        break;
      }
    }
    // Unclosed: a double quote runs to the end of the line; a lone single
    // quote (a lifetime, an apostrophe) is plain text.
    if (quote == '"') return token(lineEnd(i_), Kind::string);
    if (multiline) return token(code_.size(), Kind::string);
    plain(i_ + 1);
  }

  // Identifier characters and dots are consumed after the first digit, so "10u", "1_000", "0xFF"
  // and "1.5f" each stay one token. A dot not followed by a digit ends the number, so "1..5" and
  // "3.toString" give just "1" and "3". A sign after 'e' continues an exponent ("1e-3"), but not
  // in hex, so "0xE-1" stops at "0xE".
  void number() {
    std::size_t end = i_ + 1;
    const bool hex = startsWith("0x") || startsWith("0X");
    while (end < code_.size()) {
      const char c = code_[end];
      if (isIdentifierPart(c) || c == '.') {
        if (c == '.' && end + 1 < code_.size() && !isDigit(code_[end + 1])) break;
        ++end;
      } else if ((c == '+' || c == '-') && !hex &&
                 (code_[end - 1] == 'e' || code_[end - 1] == 'E')) {
        ++end;
      } else {
        break;
      }
    }
    token(end, Kind::number);
  }

  // Skips newlines too; returns '\0' when only whitespace comes before.
  char previousNonSpace() const {
    for (std::size_t k = i_; k > 0; --k) {
      if (!isWhitespace(code_[k - 1])) return code_[k - 1];
    }
    return '\0';
  }

  // Only spaces and tabs may stand between the name and '(', so a name followed by a newline and
  // then "(" is not a call.
  bool followedByCall(std::size_t end) const {
    while (end < code_.size() && (code_[end] == ' ' || code_[end] == '\t')) ++end;
    return end < code_.size() && code_[end] == '(';
  }

  // After a dot, a name before '(' is a call. Otherwise it is a property when the dot follows a
  // name, a closing bracket, '?', '!' or a quote ("a.b", "f().x", "opt?.y"), and a dotAccess when
  // nothing like that comes before the dot, as in "= .red". Without a dot, keywords win over calls
  // and calls win over types, so "if (" stays a keyword and "Foo(" is a call.
  void identifier() {
    const std::size_t end = identifierEnd(i_);
    const std::string_view word = code_.substr(i_, end - i_);
    const bool afterDot = i_ > 0 && code_[i_ - 1] == '.';
    if (afterDot) {
      if (followedByCall(end)) return token(end, Kind::call);
      const char beforeDot = i_ > 1 ? code_[i_ - 2] : '\0';
      const bool member = isIdentifierPart(beforeDot) || beforeDot == ')' || beforeDot == ']' ||
                          beforeDot == '?' || beforeDot == '!' || beforeDot == '"';
      return token(end, member ? Kind::property : Kind::dotAccess);
    }
    if (keywords().count(word)) return token(end, Kind::keyword);
    // A name after a dot and some spaces, as in "a. b(", is not taken as a call and falls through
    // to the tests below.
    if (followedByCall(end) && previousNonSpace() != '.') return token(end, Kind::call);
    // Any word starting with an ASCII capital is a type, e.g. "String" or "MAX"; a lower-case name
    // missing from builtinTypes stays plain.
    if (isUpper(word.front()) || builtinTypes().count(word)) return token(end, Kind::type);
    plain(end);
  }

  std::string_view code_;
  TokenSink& sink_;
  std::size_t i_ = 0;
  // Pending plain run from plainStart_ up to plainEnd_; npos means that no run is pending.
  std::size_t plainStart_ = std::string_view::npos;
  std::size_t plainEnd_ = 0;
};

}  // namespace

// A fresh Tokenizer for each call means that the grammar itself carries no scanning state between
// calls.
void CodeGrammar::tokenize(std::string_view code, TokenSink& sink) const {
  Tokenizer(code, sink).run();
}

}  // namespace tz
