#include "foundation/json.h"

#include "foundation/error.h"

namespace tz {

void throwJsonDecodingError(std::string_view detail) {
  throw Error::described(
      "Foundation.JSON", 4864,
      "The data couldn\u2019t be read because it isn\u2019t in the correct format. (" +
          std::string(detail) + ")");
}

void to_json(Json& json, const Date& date) { json = date.timeIntervalSinceReferenceDate(); }

void from_json(const Json& json, Date& date) {
  if (!json.is_number()) throwJsonDecodingError("Expected a number of seconds for a date.");
  date = Date::fromReferenceDate(json.get<double>());
}

void to_json(Json& json, const UUID& uuid) { json = uuid.uuidString(); }

void from_json(const Json& json, UUID& uuid) {
  if (!json.is_string()) throwJsonDecodingError("Expected a UUID text.");
  auto parsed = UUID::fromString(json.get_ref<const std::string&>());
  if (!parsed) throwJsonDecodingError("Invalid UUID text.");
  uuid = *parsed;
}

Json dataToJson(const Data& data) { return base64Encode(data); }

Data dataFromJson(const Json& json) {
  if (!json.is_string()) throwJsonDecodingError("Expected base64 text for data.");
  auto decoded = base64Decode(json.get_ref<const std::string&>());
  if (!decoded) throwJsonDecodingError("Invalid base64 text.");
  return std::move(*decoded);
}

Json parseJson(std::string_view text) {
  try {
    return Json::parse(text);
  } catch (const Json::exception& e) {
    throwJsonDecodingError(e.what());
  }
}

Json parseJson(const Data& data) {
  return parseJson(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
}

Data jsonData(const Json& json) { return dataFromString(json.dump()); }

}  // namespace tz
