#include "text/detail/mathjax_engine.h"

#include <JavaScriptCore/JavaScript.h>

#include <fstream>
#include <sstream>
#include <vector>

#include "foundation/error.h"
#include "text/tex_renderer.h"

namespace tz::detail {
namespace {

struct StringRef {
  explicit StringRef(const std::string& text) : ref(JSStringCreateWithUTF8CString(text.c_str())) {}
  ~StringRef() { JSStringRelease(ref); }
  StringRef(const StringRef&) = delete;
  StringRef& operator=(const StringRef&) = delete;
  JSStringRef ref;
};

std::string toStdString(JSContextRef context, JSValueRef value) {
  if (!value) return {};
  JSStringRef string = JSValueToStringCopy(context, value, nullptr);
  if (!string) return {};
  std::vector<char> buffer(JSStringGetMaximumUTF8CStringSize(string));
  const std::size_t written = JSStringGetUTF8CString(string, buffer.data(), buffer.size());
  JSStringRelease(string);
  return written > 0 ? std::string(buffer.data(), written - 1) : std::string();
}

// The message of a thrown value: its "message" property, else its text.
std::string exceptionMessage(JSContextRef context, JSValueRef exception) {
  if (JSValueIsObject(context, exception)) {
    JSObjectRef object = JSValueToObject(context, exception, nullptr);
    StringRef name("message");
    JSValueRef message = JSObjectGetProperty(context, object, name.ref, nullptr);
    if (message && !JSValueIsUndefined(context, message)) return toStdString(context, message);
  }
  return toStdString(context, exception);
}

}  // namespace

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

  context_->global = JSGlobalContextCreate(nullptr);
  JSValueRef exception = nullptr;
  StringRef source(script.str());
  JSEvaluateScript(context_->global, source.ref, nullptr, nullptr, 1, &exception);
  JSObjectRef globalObject = JSContextGetGlobalObject(context_->global);
  StringRef name("tezmoTypeset");
  JSValueRef function =
      exception ? nullptr : JSObjectGetProperty(context_->global, globalObject, name.ref, nullptr);
  if (exception || !function || !JSValueIsObject(context_->global, function)) {
    const std::string message =
        exception ? exceptionMessage(context_->global, exception) : "no typeset function";
    JSGlobalContextRelease(context_->global);
    throw Error::described(TexRenderer::kErrorDomain, TexRenderer::engineUnavailable,
                           "The TeX typesetter did not start: " + message);
  }
  context_->typeset = JSValueToObject(context_->global, function, nullptr);
  JSValueProtect(context_->global, context_->typeset);
}

MathJaxEngine::~MathJaxEngine() {
  JSValueUnprotect(context_->global, context_->typeset);
  JSGlobalContextRelease(context_->global);
}

std::string MathJaxEngine::typeset(const std::string& tex, bool display, double em, double ex) {
  JSContextRef context = context_->global;
  StringRef source(tex);
  const JSValueRef arguments[] = {JSValueMakeString(context, source.ref),
                                  JSValueMakeBoolean(context, display),
                                  JSValueMakeNumber(context, em), JSValueMakeNumber(context, ex)};
  JSValueRef exception = nullptr;
  JSValueRef result =
      JSObjectCallAsFunction(context, context_->typeset, nullptr, 4, arguments, &exception);
  if (exception || !result) {
    throw Error::described(TexRenderer::kErrorDomain, TexRenderer::typesetFailed,
                           exception ? exceptionMessage(context, exception) : "no result");
  }
  return toStdString(context, result);
}

}  // namespace tz::detail
