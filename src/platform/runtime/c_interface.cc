// The C interface over the runtime's class table. Every entry point catches whatever the C++ side
// throws, so that nothing unwinds into a C caller.
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "base/json.h"
#include "base/text.h"
#include "corvane/corvane_c.h"
#include "platform/runtime/class_table.h"

using corvane::platform::runtime::ClassTable;
using corvane::platform::runtime::Object;
using corvane::platform::runtime::Outcome;
using corvane::platform::runtime::RuntimeClass;
using corvane::platform::runtime::RuntimeValue;
using corvane::platform::runtime::Status;
using corvane::platform::runtime::TextCallback;
using corvane::platform::runtime::ValueKind;

// The handle behind corvane_value: the C caller owns each one it receives and frees it with
// corvane_value_release.
struct corvane_value {
  RuntimeValue value;
};

// Each handle holds its own shared reference, so the object lives while any handle or value still
// refers to it.
struct corvane_object {
  std::shared_ptr<Object> object;
};

namespace {

// Per thread, so concurrent calls cannot overwrite each other's text; it keeps the latest failure
// on this thread and is not cleared by a success.
thread_local std::string lastErrorMessage;

// Returns the status it was given, so a caller records the message and returns in one step.
corvane_status fail(corvane_status status, std::string message) {
  lastErrorMessage = std::move(message);
  return status;
}

corvane_status nullHandle(const char* what) {
  return fail(CORVANE_ERROR_NULL_HANDLE, std::string(what) + " is NULL");
}

// Runs the body, turning anything thrown into an error status.
template <class Body>
corvane_status guarded(Body body) noexcept {
  try {
    return body();
  } catch (const std::exception& exception) {
    return fail(CORVANE_ERROR_INTERNAL, exception.what());
  } catch (...) {
    return fail(CORVANE_ERROR_INTERNAL, "unknown failure");
  }
}

// For constructors that report failure as NULL rather than a status: anything thrown while
// building gives NULL and leaves the last error message as it was.
template <class Make>
corvane_value* made(Make make) noexcept {
  try {
    return new corvane_value{make()};
  } catch (...) {
    return nullptr;
  }
}

// One runtime status to one C status; a value outside the enumeration becomes an internal failure.
corvane_status statusOf(Status status) {
  switch (status) {
    case Status::kOk:
      return CORVANE_OK;
    case Status::kUnknownClass:
      return CORVANE_ERROR_UNKNOWN_CLASS;
    case Status::kUnknownSelector:
      return CORVANE_ERROR_UNKNOWN_SELECTOR;
    case Status::kArgumentCount:
      return CORVANE_ERROR_ARGUMENT_COUNT;
    case Status::kArgumentKind:
      return CORVANE_ERROR_ARGUMENT_KIND;
  }
  return CORVANE_ERROR_INTERNAL;
}

// Copies the caller's arguments; a NULL among them is a caller's mistake, not a null value.
corvane_status collect(corvane_value* const* arguments, size_t count,
                       std::vector<RuntimeValue>& collected) {
  // A zero count may come with a NULL array. Messages count arguments from one, so a missing third
  // reads "argument 3 is NULL".
  if (count > 0 && arguments == nullptr) return nullHandle("the argument array");
  for (size_t i = 0; i < count; ++i) {
    if (arguments[i] == nullptr) return nullHandle(("argument " + std::to_string(i + 1)).c_str());
    collected.push_back(arguments[i]->value);
  }
  return CORVANE_OK;
}

// Sends through `send` with the collected arguments and hands out the result.
template <class Send>
corvane_status dispatch(const char* selector, corvane_value* const* arguments, size_t count,
                        corvane_value** result, Send send) {
  if (selector == nullptr) return nullHandle("the selector");
  std::vector<RuntimeValue> collected;
  if (corvane_status status = collect(arguments, count, collected); status != CORVANE_OK) {
    return status;
  }
  // The runtime receives copies of the caller's values, which stay owned by the caller.
  Outcome outcome = send(std::string_view(selector), collected);
  // The runtime's message becomes this thread's last error, and no result handle is made.
  if (!outcome.ok()) return fail(statusOf(outcome.status), std::move(outcome.message));
  // A NULL result pointer discards the value; otherwise the caller owns the new handle.
  if (result != nullptr) *result = new corvane_value{std::move(outcome.value)};
  return CORVANE_OK;
}

template <class Reader>
corvane_status read(const corvane_value* value, void* out, Reader reader) {
  if (value == nullptr) return nullHandle("the value");
  if (out == nullptr) return nullHandle("the output");
  if (!reader(value->value)) {
    return fail(
        CORVANE_ERROR_VALUE_KIND,
        std::string("the value is a ") + corvane::platform::runtime::kindName(value->value.kind()));
  }
  return CORVANE_OK;
}

// For kinds whose getter returns an optional copy; out is written only when the kind matches.
template <class T>
corvane_status readPlain(const corvane_value* value, T* out,
                         std::optional<T> (RuntimeValue::*get)() const) {
  return read(value, out, [&](const RuntimeValue& runtimeValue) {
    std::optional<T> found = (runtimeValue.*get)();
    if (found) *out = *found;
    return found.has_value();
  });
}

// Keeps the C caller's context until the last copy of the callback is dropped.
struct CallbackContext {
  CallbackContext(corvane_text_function call, void* context, corvane_release_function release)
      : call(call), context(context), release(release) {}
  // Not copyable, so release runs exactly once: copies of the runtime callback share this one
  // context through a shared pointer.
  CallbackContext(const CallbackContext&) = delete;
  CallbackContext& operator=(const CallbackContext&) = delete;
  // The release function is optional; without one the context is never handed back.
  ~CallbackContext() {
    if (release != nullptr) release(context);
  }

  corvane_text_function call;
  void* context;
  corvane_release_function release;
};

}  // namespace

extern "C" {

// The text is static and never freed by the caller; a value outside the enumeration reads as
// unknown status.
const char* corvane_status_text(corvane_status status) {
  switch (status) {
    case CORVANE_OK:
      return "ok";
    case CORVANE_ERROR_NULL_HANDLE:
      return "null handle";
    case CORVANE_ERROR_UNKNOWN_CLASS:
      return "unknown class";
    case CORVANE_ERROR_UNKNOWN_SELECTOR:
      return "unknown selector";
    case CORVANE_ERROR_ARGUMENT_COUNT:
      return "wrong number of arguments";
    case CORVANE_ERROR_ARGUMENT_KIND:
      return "wrong argument kind";
    case CORVANE_ERROR_VALUE_KIND:
      return "wrong value kind";
    case CORVANE_ERROR_INVALID_TEXT:
      return "invalid UTF-8 text";
    case CORVANE_ERROR_INVALID_JSON:
      return "invalid JSON object";
    case CORVANE_ERROR_INTERNAL:
      return "internal failure";
  }
  return "unknown status";
}

// The pointer stays valid only until the next failure on the same thread replaces the message.
const char* corvane_last_error_message(void) { return lastErrorMessage.c_str(); }

corvane_status corvane_class_lookup(const char* name, const corvane_class** out) {
  return guarded([&] {
    if (name == nullptr) return nullHandle("the class name");
    if (out == nullptr) return nullHandle("the output");
    // The handle given out is the table's own class, reinterpreted without any allocation, so
    // there is nothing to release.
    const RuntimeClass* found = ClassTable::shared().find(name);
    if (found == nullptr) {
      return fail(CORVANE_ERROR_UNKNOWN_CLASS,
                  "no class named " + corvane::platform::runtime::quotedName(name));
    }
    *out = reinterpret_cast<const corvane_class*>(found);
    return CORVANE_OK;
  });
}

// A NULL class reads as empty text; otherwise the text belongs to the class and must not be freed.
const char* corvane_class_name(const corvane_class* cls) {
  return cls == nullptr ? "" : reinterpret_cast<const RuntimeClass*>(cls)->name().c_str();
}

corvane_status corvane_class_send(const corvane_class* cls, const char* selector,
                                  corvane_value* const* arguments, size_t count,
                                  corvane_value** result) {
  return guarded([&] {
    if (cls == nullptr) return nullHandle("the class");
    const auto* runtimeClass = reinterpret_cast<const RuntimeClass*>(cls);
    return dispatch(selector, arguments, count, result,
                    [&](std::string_view name, const std::vector<RuntimeValue>& values) {
                      return runtimeClass->sendToClass(name, values);
                    });
  });
}

corvane_status corvane_object_create(const corvane_class* cls, const char* initialiser,
                                     corvane_value* const* arguments, size_t count,
                                     corvane_object** out) {
  return guarded([&] {
    if (cls == nullptr) return nullHandle("the class");
    if (out == nullptr) return nullHandle("the output");
    const auto* runtimeClass = reinterpret_cast<const RuntimeClass*>(cls);
    corvane_value* made = nullptr;
    corvane_status status =
        dispatch(initialiser, arguments, count, &made,
                 [&](std::string_view name, const std::vector<RuntimeValue>& values) {
                   return runtimeClass->makeInstance(name, values);
                 });
    if (status != CORVANE_OK) return status;
    // The intermediate value is freed on every path out, since only its object is handed on.
    std::unique_ptr<corvane_value> instance(made);
    // An initialiser gives no object for arguments it cannot use, as "initWithCoder:" does for
    // an archive without a frame.
    const std::shared_ptr<Object>* object = instance->value.object();
    // A result that is not an object, or an object value holding null, both count as an
    // argument-kind error.
    if (object == nullptr || *object == nullptr) {
      return fail(CORVANE_ERROR_ARGUMENT_KIND,
                  std::string("the initialiser made no object from the arguments given"));
    }
    *out = new corvane_object{*object};
    return CORVANE_OK;
  });
}

corvane_status corvane_object_send(corvane_object* object, const char* selector,
                                   corvane_value* const* arguments, size_t count,
                                   corvane_value** result) {
  return guarded([&] {
    if (object == nullptr) return nullHandle("the object");
    return dispatch(selector, arguments, count, result,
                    [&](std::string_view name, const std::vector<RuntimeValue>& values) {
                      // The handle's reference keeps the object alive for the whole call.
                      return RuntimeClass::sendToObject(*object->object, name, values);
                    });
  });
}

// Drops only this handle's reference; a NULL handle is allowed, since deleting null does nothing.
void corvane_object_release(corvane_object* object) { delete object; }

// NULL only when building the value fails.
corvane_value* corvane_value_null(void) {
  return made([] { return RuntimeValue(); });
}

corvane_status corvane_value_text(const char* utf8, corvane_value** out) {
  return guarded([&] {
    if (out == nullptr) return nullHandle("the output");
    // NULL text gives a null value rather than an error; only non-NULL text is checked for UTF-8.
    if (utf8 != nullptr && !corvane::text::isValidUtf8(utf8)) {
      return fail(CORVANE_ERROR_INVALID_TEXT, "the text is not valid UTF-8");
    }
    *out = new corvane_value{utf8 == nullptr ? RuntimeValue() : RuntimeValue::text(utf8)};
    return CORVANE_OK;
  });
}

corvane_value* corvane_value_bytes(const void* data, size_t size) {
  // NULL data is accepted only with size zero, which gives an empty bytes value, not a null one.
  if (data == nullptr && size > 0) return nullptr;
  return made([&] {
    // The bytes are copied, so the caller may reuse its buffer after the call.
    return RuntimeValue::bytes(size == 0 ? std::string()
                                         : std::string(static_cast<const char*>(data), size));
  });
}

corvane_value* corvane_value_boolean(bool value) {
  return made([&] { return RuntimeValue::boolean(value); });
}

corvane_value* corvane_value_double(double value) {
  return made([&] { return RuntimeValue::real(value); });
}

corvane_value* corvane_value_int64(int64_t value) {
  return made([&] { return RuntimeValue::int64(value); });
}

corvane_value* corvane_value_int32(int32_t value) {
  return made([&] { return RuntimeValue::int32(value); });
}

corvane_status corvane_value_dictionary_from_json(const char* json, corvane_value** out) {
  return guarded([&] {
    if (json == nullptr) return nullHandle("the JSON text");
    if (out == nullptr) return nullHandle("the output");
    // The text must parse and its root must be an object; an array or a number at the root is also
    // reported as invalid JSON.
    corvane::Result<corvane::Value> document = corvane::json::read(json);
    if (!document) {
      return fail(CORVANE_ERROR_INVALID_JSON, document.error().localizedDescription());
    }
    const corvane::Dictionary* dictionary = document.value().dictionary();
    if (dictionary == nullptr) return fail(CORVANE_ERROR_INVALID_JSON, "not a JSON object");
    *out = new corvane_value{RuntimeValue::dictionary(*dictionary)};
    return CORVANE_OK;
  });
}

corvane_value* corvane_value_callback(corvane_text_function call, void* context,
                                      corvane_release_function release) {
  // Without a function to call, NULL is returned and context is not taken: release is not called.
  if (call == nullptr) return nullptr;
  try {
    // Every copy of the runtime callback shares kept, so release runs once, after the last copy is
    // destroyed; the text passed to call is valid only during that call.
    auto kept = std::make_shared<CallbackContext>(call, context, release);
    return new corvane_value{RuntimeValue::callback(
        [kept](const std::string& text) { kept->call(kept->context, text.c_str()); })};
  } catch (...) {
    return nullptr;
  }
}

corvane_status corvane_value_object(corvane_object* object, corvane_value** out) {
  return guarded([&] {
    if (object == nullptr) return nullHandle("the object");
    if (out == nullptr) return nullHandle("the output");
    *out = new corvane_value{RuntimeValue::object(object->object)};
    return CORVANE_OK;
  });
}

void corvane_value_release(corvane_value* value) { delete value; }

corvane_value_kind corvane_value_get_kind(const corvane_value* value) {
  // A NULL handle reads as the null kind; otherwise the runtime kind's number is cast directly, so
  // both enumerations must keep the same values.
  return value == nullptr ? CORVANE_VALUE_NULL
                          : static_cast<corvane_value_kind>(value->value.kind());
}

corvane_status corvane_value_get_text(const corvane_value* value, const char** text) {
  return read(value, text, [&](const RuntimeValue& runtimeValue) {
    const std::string* found = runtimeValue.text();
    // The pointer borrows the value's own storage and stays valid only while that value handle
    // lives.
    if (found != nullptr) *text = found->c_str();
    return found != nullptr;
  });
}

corvane_status corvane_value_get_bytes(const corvane_value* value, const void** data,
                                       size_t* size) {
  // Checked here because read checks only the value and data.
  if (size == nullptr) return nullHandle("the size output");
  return read(value, data, [&](const RuntimeValue& runtimeValue) {
    const corvane::platform::runtime::Bytes* found = runtimeValue.bytes();
    if (found != nullptr) {
      *data = found->data.data();
      *size = found->data.size();
    }
    return found != nullptr;
  });
}

corvane_status corvane_value_get_boolean(const corvane_value* value, bool* out) {
  // Plain kinds are copied out, so nothing stays borrowed from the value.
  return readPlain(value, out, &RuntimeValue::boolean);
}

corvane_status corvane_value_get_double(const corvane_value* value, double* out) {
  return readPlain(value, out, &RuntimeValue::real);
}

corvane_status corvane_value_get_int64(const corvane_value* value, int64_t* out) {
  return readPlain(value, out, &RuntimeValue::int64);
}

corvane_status corvane_value_get_int32(const corvane_value* value, int32_t* out) {
  return readPlain(value, out, &RuntimeValue::int32);
}

// Unlike the other getters, the JSON text is a fresh malloc allocation that the caller frees with
// corvane_string_release, whose free matches it.
corvane_status corvane_value_get_json(const corvane_value* value, char** json) {
  return guarded([&] {
    std::string written;
    corvane_status status = read(value, json, [&](const RuntimeValue& runtimeValue) {
      const corvane::Dictionary* dictionary = runtimeValue.dictionary();
      if (dictionary == nullptr) return false;
      corvane::Result<std::string> text = corvane::json::write(corvane::Value(*dictionary));
      // A dictionary without a JSON form (it holds an opaque object) reads as no JSON object.
      if (!text) return false;
      written = std::move(text).value();
      return true;
    });
    if (status != CORVANE_OK) return status;
    // One extra byte for the terminating zero, which the copy includes.
    char* copy = static_cast<char*>(std::malloc(written.size() + 1));
    if (copy == nullptr) return fail(CORVANE_ERROR_INTERNAL, "out of memory");
    std::memcpy(copy, written.c_str(), written.size() + 1);
    *json = copy;
    return CORVANE_OK;
  });
}

// A returned object handle holds its own reference and must be released by the caller, separately
// from the value.
corvane_status corvane_value_get_object(const corvane_value* value, corvane_object** out) {
  return guarded([&] {
    return read(value, out, [&](const RuntimeValue& runtimeValue) {
      const std::shared_ptr<Object>* found = runtimeValue.object();
      if (found != nullptr) *out = new corvane_object{*found};
      return found != nullptr;
    });
  });
}

// Only for text from corvane_value_get_json; other text this interface returns is borrowed.
void corvane_string_release(char* text) { std::free(text); }

}  // extern "C"
