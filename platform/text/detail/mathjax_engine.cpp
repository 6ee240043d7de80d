/*
 * Runs a bundled MathJax script inside a JavaScriptCore context, whose functions are looked up at
 * run time from a shared library, and returns the SVG text it produces for a TeX formula. The
 * constructor reads the bundle, evaluates it once in a fresh global context, and keeps the global
 * function tezmoTypeset in the private Context, protected from garbage collection. typeset then
 * calls that function with the TeX, the display flag and the em and ex sizes. StringRef and
 * toStdString move text between std::string and JavaScript strings, and exceptionMessage turns a
 * thrown JavaScript value into the text of the Error raised.
 */
#include "text/detail/mathjax_engine.h"

#include <JavaScriptCore/JavaScript.h>

#include <fstream>
#include <sstream>
#include <vector>

#include "foundation/dynamic_library.h"
#include "foundation/error.h"
#include "text/tex_renderer.h"

namespace tz::detail {
namespace {

// The JavaScript engine is a large library that most sessions never need:
// it is loaded with the first formula, not with the program.
#define TZ_JAVASCRIPTCORE_FUNCTIONS(X) \
  X(JSStringCreateWithUTF8CString)     \
  X(JSStringRelease)                   \
  X(JSValueToStringCopy)               \
  X(JSStringGetMaximumUTF8CStringSize) \
  X(JSStringGetUTF8CString)            \
  X(JSValueIsObject)                   \
  X(JSValueToObject)                   \
  X(JSObjectGetProperty)               \
  X(JSValueIsUndefined)                \
  X(JSGlobalContextCreate)             \
  X(JSEvaluateScript)                  \
  X(JSContextGetGlobalObject)          \
  X(JSValueProtect)                    \
  X(JSGlobalContextRelease)            \
  X(JSValueUnprotect)                  \
  X(JSValueMakeString)                 \
  X(JSValueMakeBoolean)                \
  X(JSValueMakeNumber)                 \
  X(JSObjectCallAsFunction)

// Each listed function becomes a pointer member of the same name and type, filled from `library`
// by name. `library` is declared first, so it is constructed before any of these lookups run.
struct JavaScriptCore {
  DynamicLibrary library{"libjavascriptcoregtk-4.1.so.0"};
#define TZ_DECLARE(name) decltype(&::name) name = library.function<decltype(::name)>(#name);
  TZ_JAVASCRIPTCORE_FUNCTIONS(TZ_DECLARE)
#undef TZ_DECLARE
  const std::string& failure() const { return library.failure(); }
};

// Loaded once, on first use; every caller sees the same table.
const JavaScriptCore& js() {
  // A function-local static is initialised once, even with concurrent first callers, so the
  // library is opened on the first call and the table then lives until program exit.
  static const JavaScriptCore api;
  return api;
}

// Owns one JavaScript string made from UTF-8 text and releases it when it goes out of scope;
// copying is deleted so the string is released only once.
struct StringRef {
  explicit StringRef(const std::string& text)
      : ref(js().JSStringCreateWithUTF8CString(text.c_str())) {}
  ~StringRef() { js().JSStringRelease(ref); }
  StringRef(const StringRef&) = delete;
  StringRef& operator=(const StringRef&) = delete;
  JSStringRef ref;
};

// A null value or a failed conversion gives an empty string. The buffer is sized to the largest
// UTF-8 size the engine reports, and `written` includes the terminating NUL, so one byte is
// dropped: a written count of 4 yields the three characters before it.
std::string toStdString(JSContextRef context, JSValueRef value) {
  if (!value) return {};
  JSStringRef string = js().JSValueToStringCopy(context, value, nullptr);
  if (!string) return {};
  std::vector<char> buffer(js().JSStringGetMaximumUTF8CStringSize(string));
  const std::size_t written = js().JSStringGetUTF8CString(string, buffer.data(), buffer.size());
  js().JSStringRelease(string);
  return written > 0 ? std::string(buffer.data(), written - 1) : std::string();
}

// The message of a thrown value: its "message" property, else its text.
std::string exceptionMessage(JSContextRef context, JSValueRef exception) {
  // Error objects carry their text in `message`; other thrown values, such as a plain string, fall
  // through to their own string form.
  if (js().JSValueIsObject(context, exception)) {
    JSObjectRef object = js().JSValueToObject(context, exception, nullptr);
    StringRef name("message");
    JSValueRef message = js().JSObjectGetProperty(context, object, name.ref, nullptr);
    if (message && !js().JSValueIsUndefined(context, message)) return toStdString(context, message);
  }
  return toStdString(context, exception);
}

}  // namespace

// Kept out of the header, which holds only a pointer to it; `typeset` is meaningful only within
// `global`.
struct MathJaxEngine::Context {
  JSGlobalContextRef global = nullptr;
  JSObjectRef typeset = nullptr;
};

MathJaxEngine::MathJaxEngine(const std::string& bundlePath)
    : context_(std::make_unique<Context>()) {
  std::ifstream file(bundlePath, std::ios::binary);
  if (!file) {
    throw Error::described(TexRenderer::kErrorDomain, TexRenderer::engineUnavailable,
                           "The TeX typesetter is not installed (" + bundlePath + ").");
  }
  std::stringstream script;
  script << file.rdbuf();
  // The bundle is read before the engine check, so a missing bundle is reported first. A non-empty
  // failure text from the library is treated as the engine being unavailable.
  if (!js().failure().empty()) {
    throw Error::described(
        TexRenderer::kErrorDomain, TexRenderer::engineUnavailable,
        "The TeX typesetter could not load its JavaScript engine: " + js().failure());
  }

  context_->global = js().JSGlobalContextCreate(nullptr);
  JSValueRef exception = nullptr;
  StringRef source(script.str());
  // Evaluating the whole bundle is what defines its global functions. An exception from it lands
  // in `exception` and skips the lookup of the function below.
  js().JSEvaluateScript(context_->global, source.ref, nullptr, nullptr, 1, &exception);
  JSObjectRef globalObject = js().JSContextGetGlobalObject(context_->global);
  StringRef name("tezmoTypeset");
  JSValueRef function =
      exception ? nullptr
                : js().JSObjectGetProperty(context_->global, globalObject, name.ref, nullptr);
  if (exception || !function || !js().JSValueIsObject(context_->global, function)) {
    const std::string message =
        exception ? exceptionMessage(context_->global, exception) : "no typeset function";
    // Released here by hand because the destructor does not run when a constructor throws.
    js().JSGlobalContextRelease(context_->global);
    throw Error::described(TexRenderer::kErrorDomain, TexRenderer::engineUnavailable,
                           "The TeX typesetter did not start: " + message);
  }
  context_->typeset = js().JSValueToObject(context_->global, function, nullptr);
  // Protection keeps the function from being collected between calls; the destructor unprotects it
  // before releasing the context.
  js().JSValueProtect(context_->global, context_->typeset);
}

MathJaxEngine::~MathJaxEngine() {
  js().JSValueUnprotect(context_->global, context_->typeset);
  js().JSGlobalContextRelease(context_->global);
}

// The arguments go to the script in this order: TeX text, display flag, em, ex. A thrown exception
// or a null result raises typesetFailed; any other result is returned as its string form.
std::string MathJaxEngine::typeset(const std::string& tex, bool display, double em, double ex) {
  JSContextRef context = context_->global;
  StringRef source(tex);
  const JSValueRef arguments[] = {
      js().JSValueMakeString(context, source.ref), js().JSValueMakeBoolean(context, display),
      js().JSValueMakeNumber(context, em), js().JSValueMakeNumber(context, ex)};
  JSValueRef exception = nullptr;
  JSValueRef result =
      js().JSObjectCallAsFunction(context, context_->typeset, nullptr, 4, arguments, &exception);
  if (exception || !result) {
    throw Error::described(TexRenderer::kErrorDomain, TexRenderer::typesetFailed,
                           exception ? exceptionMessage(context, exception) : "no result");
  }
  return toStdString(context, result);
}

}  // namespace tz::detail
