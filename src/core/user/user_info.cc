/*
 * Holds a user profile as nine values and converts it to and from a Dictionary with fixed keys.
 * Equality between two users is the equality of their dictionaries. When reading, age becomes 0
 * whenever its entry is absent or is not a fitting number.
 */
#include "corvane/user_info.h"

#include "core/records/text_under.h"

namespace corvane {
namespace {

using core::textUnder;

// A 32-bit integer, or a number read from JSON that one holds exactly; an integer of another
// width is not taken.
int32_t ageUnder(const Dictionary& data) {
  const Value* value = data.find("age");
  // A missing "age" gives 0, and so does a text such as "30", which is neither kind accepted
  // below.
  if (value == nullptr) return 0;
  if (value->kind() == Value::Kind::kInt32) return *value->int32();
  if (const JsonNumber* number = value->jsonNumber()) return number->int32().value_or(0);
  return 0;
}

}  // namespace

// Each argument is taken by value and moved into its field.
UserInfo::UserInfo(std::string userId, std::string name, std::string gender, std::string email,
                   std::string phone, int32_t age, std::string country, std::string city,
                   std::string deviceToken)
    : userId_(std::move(userId)),
      name_(std::move(name)),
      gender_(std::move(gender)),
      email_(std::move(email)),
      phone_(std::move(phone)),
      age_(age),
      country_(std::move(country)),
      city_(std::move(city)),
      deviceToken_(std::move(deviceToken)) {}

UserInfo UserInfo::create(std::string userId, std::string name, std::string gender,
                          std::string email, std::string phone, int32_t age, std::string country,
                          std::string city, std::string deviceToken) {
  return UserInfo(std::move(userId), std::move(name), std::move(gender), std::move(email),
                  std::move(phone), age, std::move(country), std::move(city),
                  std::move(deviceToken));
}

Dictionary UserInfo::toDictionary() const {
  // The device token is written under "firebaseToken", not "deviceToken", and fromDictionary reads
  // that same key.
  return Dictionary{{"userId", userId_},   {"name", name_},   {"gender", gender_},
                    {"email", email_},     {"phone", phone_}, {"age", age_},
                    {"country", country_}, {"city", city_},   {"firebaseToken", deviceToken_}};
}

UserInfo UserInfo::fromDictionary(const Dictionary& data) {
  // Reads the keys toDictionary writes, so an age written as an int32 comes back through the
  // kInt32 branch of ageUnder.
  return UserInfo(textUnder(data, "userId"), textUnder(data, "name"), textUnder(data, "gender"),
                  textUnder(data, "email"), textUnder(data, "phone"), ageUnder(data),
                  textUnder(data, "country"), textUnder(data, "city"),
                  textUnder(data, "firebaseToken"));
}

// Builds both dictionaries on every call, so any difference in any of the nine fields makes the
// users unequal.
bool UserInfo::isEqual(const UserInfo& user) const {
  // Values compare by kind and then by value, texts as Unicode texts.
  return toDictionary() == user.toDictionary();
}

}  // namespace corvane
