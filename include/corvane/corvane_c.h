/* The C interface of Corvane: the SDK's object runtime, reachable from C and from any language
   with a C foreign-function interface. It offers exactly the classes and selectors the runtime
   registers: look a class up by name, make an instance with a registered initialiser, and send a
   selector with runtime values.

   Conventions: texts are UTF-8 and NUL-terminated; a function that returns a new handle hands it
   over to the caller, who releases it exactly once with the matching release function (releasing
   NULL does nothing); classes live as long as the process and are never released. No function
   throws or aborts on a caller's mistake: a NULL handle, an unknown class or selector, a wrong
   number or kind of arguments give an error status, and corvane_last_error_message() then says
   why. */
#ifndef CORVANE_CORVANE_C_H_
#define CORVANE_CORVANE_C_H_

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#include "corvane/export.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct corvane_class corvane_class;
typedef struct corvane_object corvane_object;
typedef struct corvane_value corvane_value;

typedef enum corvane_status {
  CORVANE_OK = 0,
  CORVANE_ERROR_NULL_HANDLE,      /* a required handle or text was NULL */
  CORVANE_ERROR_UNKNOWN_CLASS,    /* no class of that name is registered */
  CORVANE_ERROR_UNKNOWN_SELECTOR, /* the class or instance does not answer the selector */
  CORVANE_ERROR_ARGUMENT_COUNT,   /* the selector takes another number of arguments */
  CORVANE_ERROR_ARGUMENT_KIND,    /* an argument is of a kind the selector does not take */
  CORVANE_ERROR_VALUE_KIND,       /* a value was read as a kind it is not */
  CORVANE_ERROR_INVALID_TEXT,     /* a text is not valid UTF-8 */
  CORVANE_ERROR_INVALID_JSON,     /* a text is not a JSON object */
  CORVANE_ERROR_INTERNAL          /* the SDK failed (out of memory) */
} corvane_status;

typedef enum corvane_value_kind {
  CORVANE_VALUE_NULL = 0,
  CORVANE_VALUE_TEXT,
  CORVANE_VALUE_BYTES,
  CORVANE_VALUE_DICTIONARY,
  CORVANE_VALUE_BOOLEAN,
  CORVANE_VALUE_DOUBLE,
  CORVANE_VALUE_INT64,
  CORVANE_VALUE_INT32,
  CORVANE_VALUE_CALLBACK,
  CORVANE_VALUE_OBJECT
} corvane_value_kind;

/* A short English name of the status ("unknown selector"). Never NULL. */
CORVANE_EXPORT const char* corvane_status_text(corvane_status status);
/* Why the last call on this thread that failed did so; "" when none has. Valid until the next
   failing call on this thread. */
CORVANE_EXPORT const char* corvane_last_error_message(void);

/* Classes and instances. `arguments` holds `count` values (it may be NULL when count is 0); the
   runtime copies what it keeps, so the caller releases its values whenever it likes. `result` may
   be NULL when the caller wants no result; otherwise it receives a new value (a null value for a
   selector that returns nothing). A NULL text argument stands for the empty text, a NULL
   dictionary for an absent one: pass corvane_value_null() for them. */
CORVANE_EXPORT corvane_status corvane_class_lookup(const char* name, const corvane_class** out);
CORVANE_EXPORT const char* corvane_class_name(const corvane_class* cls);
CORVANE_EXPORT corvane_status corvane_class_send(const corvane_class* cls, const char* selector,
                                                 corvane_value* const* arguments, size_t count,
                                                 corvane_value** result);
CORVANE_EXPORT corvane_status corvane_object_create(const corvane_class* cls,
                                                    const char* initialiser,
                                                    corvane_value* const* arguments, size_t count,
                                                    corvane_object** out);
CORVANE_EXPORT corvane_status corvane_object_send(corvane_object* object, const char* selector,
                                                  corvane_value* const* arguments, size_t count,
                                                  corvane_value** result);
CORVANE_EXPORT void corvane_object_release(corvane_object* object);

/* Values. Each maker returns a new value, or NULL when memory runs out. */
CORVANE_EXPORT corvane_value* corvane_value_null(void);
/* A NULL text makes a null value. */
CORVANE_EXPORT corvane_status corvane_value_text(const char* utf8, corvane_value** out);
CORVANE_EXPORT corvane_value* corvane_value_bytes(const void* data, size_t size);
CORVANE_EXPORT corvane_value* corvane_value_boolean(bool value);
CORVANE_EXPORT corvane_value* corvane_value_double(double value);
CORVANE_EXPORT corvane_value* corvane_value_int64(int64_t value);
CORVANE_EXPORT corvane_value* corvane_value_int32(int32_t value);
/* A dictionary from the text of a JSON object; its numbers cross as the runtime's number objects.
 */
CORVANE_EXPORT corvane_status corvane_value_dictionary_from_json(const char* json,
                                                                 corvane_value** out);
/* A callback taking one text. The SDK may call `call` on any of its threads, with a text valid
   during the call, for as long as it keeps the callback; `release` (may be NULL) is called once
   with `context` when the last copy is dropped. A NULL `call` makes no value (NULL, and `release`
   is not called); to hand over no callback, send corvane_value_null(). */
typedef void (*corvane_text_function)(void* context, const char* text);
typedef void (*corvane_release_function)(void* context);
CORVANE_EXPORT corvane_value* corvane_value_callback(corvane_text_function call, void* context,
                                                     corvane_release_function release);
/* A value that shares the object. */
CORVANE_EXPORT corvane_status corvane_value_object(corvane_object* object, corvane_value** out);
CORVANE_EXPORT void corvane_value_release(corvane_value* value);

CORVANE_EXPORT corvane_value_kind corvane_value_get_kind(const corvane_value* value);
/* Readers: CORVANE_ERROR_VALUE_KIND when the value is of another kind. The text and the bytes
   stay valid as long as the value. */
CORVANE_EXPORT corvane_status corvane_value_get_text(const corvane_value* value, const char** text);
CORVANE_EXPORT corvane_status corvane_value_get_bytes(const corvane_value* value, const void** data,
                                                      size_t* size);
CORVANE_EXPORT corvane_status corvane_value_get_boolean(const corvane_value* value, bool* out);
CORVANE_EXPORT corvane_status corvane_value_get_double(const corvane_value* value, double* out);
CORVANE_EXPORT corvane_status corvane_value_get_int64(const corvane_value* value, int64_t* out);
CORVANE_EXPORT corvane_status corvane_value_get_int32(const corvane_value* value, int32_t* out);
/* The dictionary as the text of a JSON object; release it with corvane_string_release. */
CORVANE_EXPORT corvane_status corvane_value_get_json(const corvane_value* value, char** json);
/* A new handle on the object the value holds. */
CORVANE_EXPORT corvane_status corvane_value_get_object(const corvane_value* value,
                                                       corvane_object** out);
CORVANE_EXPORT void corvane_string_release(char* text);

#ifdef __cplusplus
}
#endif

#endif /* CORVANE_CORVANE_C_H_ */
