/*
 * Checks and dispatches messages to runtime classes and builds their error texts. Each of the
 * three send entry points picks one method table and hands it to deliver. deliver looks up the
 * selector, checks the argument count and then each argument's kind, and only after all of that
 * calls the stored method. Every failure becomes an Outcome carrying a status and a readable
 * message made with quotedName and kindName.
 */
#include "platform/runtime/runtime_class.h"

#include "base/text.h"

namespace corvane::platform::runtime {
namespace {

// Texts, bytes, dictionaries, callbacks and objects may be sent as null; numbers and Booleans may
// not.
bool takesNull(ValueKind kind) {
  switch (kind) {
    case ValueKind::kText:
    case ValueKind::kBytes:
    case ValueKind::kDictionary:
    case ValueKind::kCallback:
    case ValueKind::kObject:
      return true;
    default:
      return false;
  }
}

}  // namespace

std::string quotedName(std::string_view name) {
  constexpr size_t kMaxQuotedBytes = 200;
  // The name is cut between characters, so the quoted part keeps at most 200 bytes; a longer name
  // such as one of 250 bytes gets "..." after the closing quote.
  std::string_view kept = text::prefixOnCharacterBoundary(name, kMaxQuotedBytes);
  std::string quoted = "\"";
  quoted.append(kept).append("\"");
  if (kept.size() < name.size()) quoted.append("...");
  return quoted;
}

const char* kindName(ValueKind kind) {
  switch (kind) {
    case ValueKind::kNull:
      return "null";
    case ValueKind::kText:
      return "text";
    case ValueKind::kBytes:
      return "bytes";
    case ValueKind::kDictionary:
      return "dictionary";
    case ValueKind::kBoolean:
      return "Boolean";
    case ValueKind::kDouble:
      return "double";
    case ValueKind::kInt64:
      return "64-bit integer";
    case ValueKind::kInt32:
      return "32-bit integer";
    case ValueKind::kCallback:
      return "callback";
    case ValueKind::kObject:
      return "object";
  }
  // Reached only for a value outside the enumerators, since every listed case returns.
  return "unknown";
}

Outcome RuntimeClass::deliver(const MethodTable& table, std::string_view what,
                              std::string_view selector, Object* receiver,
                              const std::vector<RuntimeValue>& arguments) const {
  auto found = table.find(selector);
  if (found == table.end()) {
    return Outcome::failure(
        Status::kUnknownSelector,
        std::string(what) + " of " + name_ + " has no selector " + quotedName(selector));
  }
  const Method& method = found->second;
  if (arguments.size() != method.parameters.size()) {
    // Appended piece by piece: GCC 12 mistakes "literal" + std::string for an overlapping copy.
    std::string message = quotedName(selector);
    message.append(" takes ")
        .append(std::to_string(method.parameters.size()))
        .append(" arguments, not ")
        .append(std::to_string(arguments.size()));
    return Outcome::failure(Status::kArgumentCount, message);
  }
  for (size_t i = 0; i < arguments.size(); ++i) {
    ValueKind wanted = method.parameters[i];
    ValueKind given = arguments[i].kind();
    // A null argument passes for a text, bytes, dictionary, callback or object parameter, which
    // the parameter conversion then turns into an empty or absent value; a null for a number or
    // Boolean fails here.
    if (given != wanted && !(given == ValueKind::kNull && takesNull(wanted))) {
      return Outcome::failure(Status::kArgumentKind,
                              "argument " + std::to_string(i + 1) + " of " + quotedName(selector) +
                                  " must be a " + kindName(wanted) + ", not a " + kindName(given));
    }
  }
  // The message stays empty on success, matching Outcome's rule.
  return Outcome{Status::kOk, method.call(receiver, arguments), std::string()};
}

Outcome RuntimeClass::sendToClass(std::string_view selector,
                                  const std::vector<RuntimeValue>& arguments) const {
  // Class methods and initialisers get no receiver; only sendToObject passes one.
  return deliver(classMethods_, "the class", selector, nullptr, arguments);
}

Outcome RuntimeClass::makeInstance(std::string_view selector,
                                   const std::vector<RuntimeValue>& arguments) const {
  return deliver(initialisers_, "the initialisers", selector, nullptr, arguments);
}

Outcome RuntimeClass::sendToObject(Object& receiver, std::string_view selector,
                                   const std::vector<RuntimeValue>& arguments) {
  // The receiver's own class is used, so an object answers only the instance selectors of the
  // class it was made with.
  const RuntimeClass& runtimeClass = receiver.runtimeClass();
  return runtimeClass.deliver(runtimeClass.instanceMethods_, "an instance", selector, &receiver,
                              arguments);
}

}  // namespace corvane::platform::runtime
