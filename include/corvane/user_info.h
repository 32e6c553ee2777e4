#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "corvane/value.h"

namespace corvane {

// The host's signed-in user, handed to the SDK to describe whom the device's events belong to.
// Nothing is checked or normalised: every text, the empty one included, and every age are kept
// as given. The SDK reads a profile only during the call that receives it.
class UserInfo final {
 public:
  UserInfo(std::string userId, std::string name, std::string gender, std::string email,
           std::string phone, int32_t age, std::string country, std::string city,
           std::string deviceToken);

  static UserInfo create(std::string userId, std::string name, std::string gender,
                         std::string email, std::string phone, int32_t age, std::string country,
                         std::string city, std::string deviceToken);

  // The profile under the keys "userId", "name", "gender", "email", "phone", "age", "country",
  // "city" and "firebaseToken" (the device token): all nine always, "age" a 32-bit integer.
  Dictionary toDictionary() const;
  // The profile a dictionary describes, under the keys of toDictionary(). A text field takes only
  // a text; "age" takes a 32-bit integer, or a number read from JSON that one holds exactly.
  // Anything else, or nothing, gives the empty text and age 0.
  static UserInfo fromDictionary(const Dictionary& data);

  // Field by field: texts equal as Unicode texts (letter case counts, canonically equivalent
  // texts are equal), ages by value.
  bool isEqual(const UserInfo& user) const;

  const std::string& userId() const { return userId_; }
  void setUserId(std::string userId) { userId_ = std::move(userId); }
  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }
  const std::string& gender() const { return gender_; }
  void setGender(std::string gender) { gender_ = std::move(gender); }
  const std::string& email() const { return email_; }
  void setEmail(std::string email) { email_ = std::move(email); }
  const std::string& phone() const { return phone_; }
  void setPhone(std::string phone) { phone_ = std::move(phone); }
  int32_t age() const { return age_; }
  void setAge(int32_t age) { age_ = age; }
  const std::string& country() const { return country_; }
  void setCountry(std::string country) { country_ = std::move(country); }
  const std::string& city() const { return city_; }
  void setCity(std::string city) { city_ = std::move(city); }
  // The device's push-service token.
  const std::string& deviceToken() const { return deviceToken_; }
  void setDeviceToken(std::string deviceToken) { deviceToken_ = std::move(deviceToken); }

 private:
  std::string userId_;
  std::string name_;
  std::string gender_;
  std::string email_;
  std::string phone_;
  int32_t age_;
  std::string country_;
  std::string city_;
  std::string deviceToken_;
};

}  // namespace corvane
