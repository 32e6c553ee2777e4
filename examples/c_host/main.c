/* An example host in C: drives the SDK through the C interface of its object runtime, against a
   partner back end whose address, partner code and app secret it is given (the local back end,
   corvane-back-end, prints all three when it starts).

     corvane-c-example PARTNER_CODE APP_SECRET */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "corvane/corvane_c.h"

/* Sends a selector to a class with up to four arguments, given as a NULL-terminated list, and
   releases the arguments. Returns the status; the result is dropped. */
static corvane_status send(const corvane_class* cls, const char* selector, corvane_value* a,
                           corvane_value* b, corvane_value* c, corvane_value* d) {
  corvane_value* arguments[4] = {a, b, c, d};
  size_t count = 0;
  while (count < 4 && arguments[count] != NULL) ++count;
  corvane_status status = corvane_class_send(cls, selector, arguments, count, NULL);
  for (size_t i = 0; i < count; ++i) corvane_value_release(arguments[i]);
  if (status == CORVANE_OK) {
    printf("c host:   %s\n", selector);
  } else {
    printf("c host:   %s refused: %s (%s)\n", selector, corvane_status_text(status),
           corvane_last_error_message());
  }
  fflush(stdout);
  return status;
}

static corvane_value* text(const char* utf8) {
  corvane_value* value = NULL;
  return corvane_value_text(utf8, &value) == CORVANE_OK ? value : NULL;
}

static void on_deep_link(void* context, const char* link) {
  (void)context;
  printf("c host:   deep-link callback: %s\n", link);
  fflush(stdout);
}

static corvane_value* dictionary(const char* json) {
  corvane_value* value = NULL;
  return corvane_value_dictionary_from_json(json, &value) == CORVANE_OK ? value : NULL;
}

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: %s PARTNER_CODE APP_SECRET\n", argv[0]);
    return 2;
  }
  const corvane_class* facade = NULL;
  if (corvane_class_lookup("Corvane", &facade) != CORVANE_OK) {
    fprintf(stderr, "%s\n", corvane_last_error_message());
    return 1;
  }

  int failures = 0;
  failures += send(facade, "handleDeeplink:", corvane_value_callback(on_deep_link, NULL, NULL),
                   NULL, NULL, NULL) != CORVANE_OK;
  failures += send(facade, "initSDKWithPartnerCode:appSecret:", text(argv[1]), text(argv[2]), NULL,
                   NULL) != CORVANE_OK;
  failures += send(facade, "logEventWithName:data:", text("c_host_started"),
                   dictionary("{\"language\": \"C\"}"), NULL, NULL) != CORVANE_OK;
  failures += send(facade, "logEventWithName:data:", text("c_host_realtime"),
                   dictionary("{\"cvRealtime\": true}"), NULL, NULL) != CORVANE_OK;
  failures += send(facade, "setCurrentScreen:", text("C Home"), NULL, NULL, NULL) != CORVANE_OK;
  failures += send(facade, "setRevenueWithOrderId:amount:currency:data:", text("c-order-7"),
                   corvane_value_double(12.5), text("USD"), corvane_value_null()) != CORVANE_OK;

  /* A user profile made through the runtime's UserInfo class. */
  const corvane_class* user_class = NULL;
  corvane_object* user = NULL;
  corvane_value* profile[9] = {
      text("c-user-1"),     text("Grace"),           text("female"), text("grace@example.com"),
      corvane_value_null(), corvane_value_int32(45), text("US"),     text("Arlington"),
      corvane_value_null()};
  if (corvane_class_lookup("UserInfo", &user_class) != CORVANE_OK ||
      corvane_object_create(user_class,
                            "initWithUserId:name:gender:email:phone:age:country:city:deviceToken:",
                            profile, 9, &user) != CORVANE_OK) {
    ++failures;
  } else {
    corvane_value* form = NULL;
    char* json = NULL;
    if (corvane_object_send(user, "toDictionary", NULL, 0, &form) == CORVANE_OK &&
        corvane_value_get_json(form, &json) == CORVANE_OK) {
      printf("c host:   user profile %s\n", json);
      corvane_string_release(json);
      /* The runtime has no selector that hands a profile to the device record, so the host
         tracks it as an event of its own. */
      failures += send(facade, "logEventWithName:data:", text("c_host_user_profile"), form, NULL,
                       NULL) != CORVANE_OK;
    } else {
      ++failures;
      corvane_value_release(form);
    }
    corvane_object_release(user);
  }
  for (int i = 0; i < 9; ++i) corvane_value_release(profile[i]);
  failures += send(facade, "recordErrorWithName:stackTrace:", text("CHostError"),
                   text("main.c:1 main"), NULL, NULL) != CORVANE_OK;

  /* The app is opened with a link: the delegate hands it to the callback set above. */
  const corvane_class* delegate_class = NULL;
  corvane_object* delegate = NULL;
  if (corvane_class_lookup("CorvaneDeepLinkDelegate", &delegate_class) != CORVANE_OK ||
      corvane_object_create(delegate_class, "init", NULL, 0, &delegate) != CORVANE_OK) {
    ++failures;
  } else {
    corvane_value* open[3] = {corvane_value_null(), text("myapp://c-host/welcome"),
                              corvane_value_null()};
    failures +=
        corvane_object_send(delegate, "application:openURL:options:", open, 3, NULL) != CORVANE_OK;
    for (int i = 0; i < 3; ++i) corvane_value_release(open[i]);
    corvane_object_release(delegate);
  }

  /* A selector the runtime does not have is refused with a reason, never a crash. */
  if (send(facade, "noSuchSelector:", text("x"), NULL, NULL, NULL) !=
      CORVANE_ERROR_UNKNOWN_SELECTOR) {
    ++failures;
  }

  /* The first batch leaves on the upload timer's first tick, five seconds after the first event. */
  sleep(7);
  printf("c host:   done, %d failures\n", failures);
  return failures == 0 ? 0 : 1;
}
