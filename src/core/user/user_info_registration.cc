/*
 * Registers UserInfo with the runtime class table. Its initialiser's selector names the nine
 * constructor arguments in order. Each text field gets a getter and setter pair, and age gets two
 * plain methods because it is an integer. toDictionary is exposed, but fromDictionary, create and
 * isEqual are not registered here.
 */
#include "core/user/user_info_registration.h"

#include <memory>
#include <string>

#include "corvane/user_info.h"
#include "platform/runtime/class_table.h"

namespace corvane::core {

void registerUserInfo(platform::runtime::ClassTable& table) {
  platform::runtime::RuntimeClass& user = table.addClass("UserInfo");
  // The selector parts map to the lambda's parameters by position, so reordering either one
  // changes which field receives which value.
  user.addInitialiser<UserInfo>(
      "initWithUserId:name:gender:email:phone:age:country:city:deviceToken:",
      [](std::string userId, std::string name, std::string gender, std::string email,
         std::string phone, int32_t age, std::string country, std::string city,
         std::string deviceToken) {
        return std::make_shared<UserInfo>(userId, name, gender, email, phone, age, country, city,
                                          deviceToken);
      });

  // The getter is named after the field and the setter selector is "set" plus the capitalised
  // field with a colon; both are bound through member pointers.
  user.addTextProperty<UserInfo>("userId", "setUserId:", &UserInfo::userId, &UserInfo::setUserId);
  user.addTextProperty<UserInfo>("name", "setName:", &UserInfo::name, &UserInfo::setName);
  user.addTextProperty<UserInfo>("gender", "setGender:", &UserInfo::gender, &UserInfo::setGender);
  user.addTextProperty<UserInfo>("email", "setEmail:", &UserInfo::email, &UserInfo::setEmail);
  user.addTextProperty<UserInfo>("phone", "setPhone:", &UserInfo::phone, &UserInfo::setPhone);
  user.addTextProperty<UserInfo>("country", "setCountry:", &UserInfo::country,
                                 &UserInfo::setCountry);
  user.addTextProperty<UserInfo>("city", "setCity:", &UserInfo::city, &UserInfo::setCity);
  user.addTextProperty<UserInfo>("deviceToken", "setDeviceToken:", &UserInfo::deviceToken,
                                 &UserInfo::setDeviceToken);
  // Age is an int32, not a text, so it is registered as two instance methods rather than through
  // addTextProperty.
  user.addInstanceMethod<UserInfo>("age", [](UserInfo& self) { return self.age(); });
  user.addInstanceMethod<UserInfo>("setAge:",
                                   [](UserInfo& self, int32_t age) { self.setAge(age); });
  user.addInstanceMethod<UserInfo>("toDictionary",
                                   [](UserInfo& self) { return self.toDictionary(); });
}

}  // namespace corvane::core
