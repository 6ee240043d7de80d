# Writes the typed accessors of the app's resources from the files under
# resources/: one function per string key (strings/en/<Table>.json), per
# colour (colors.json) and per image asset (icons/assets/*.json). A key or
# asset that disappears from the files makes its callers fail to compile.

# "no.camera.access.message" -> "noCameraAccessMessage"; "camera-symbol-30" ->
# "cameraSymbol30"; a C++ keyword gets "Title" ("continue" -> "continueTitle").
function(tezmo_accessor_name key out)
  string(REGEX REPLACE "[^A-Za-z0-9]+" ";" words "${key}")
  set(name "")
  foreach(word IN LISTS words)
    if(word STREQUAL "")
      continue()
    endif()
    if(name STREQUAL "")
      set(name "${word}")
    else()
      string(SUBSTRING "${word}" 0 1 first)
      string(SUBSTRING "${word}" 1 -1 rest)
      string(TOUPPER "${first}" first)
      set(name "${name}${first}${rest}")
    endif()
  endforeach()
  set(keywords alignas alignof and asm auto bool break case catch char class const
    constexpr continue default delete do double else enum explicit export extern false float
    for friend goto if inline int long namespace new not operator or private protected public
    register return short signed sizeof static struct switch template this throw true try
    typedef typeid typename union unsigned using virtual void volatile while)
  if(name IN_LIST keywords)
    set(name "${name}Title")
  endif()
  set(${out} "${name}" PARENT_SCOPE)
endfunction()

# A C++ string literal of `text`.
function(tezmo_cpp_literal text out)
  string(REPLACE "\\" "\\\\" text "${text}")
  string(REPLACE "\"" "\\\"" text "${text}")
  string(REPLACE "\n" "\\n" text "${text}")
  set(${out} "\"${text}\"" PARENT_SCOPE)
endfunction()

function(tezmo_generate_resource_accessors resources_dir output_dir)
  file(RELATIVE_PATH shown_dir "${PROJECT_SOURCE_DIR}" "${resources_dir}")
  set(tables General Project)
  set(strings_h "// Generated from ${shown_dir}/strings/en; do not edit.\n#pragma once\n\n")
  string(APPEND strings_h "#include <string>\n#include <vector>\n\n#include \"app/resources/localized_string.h\"\n\n")
  string(APPEND strings_h "namespace tz::GeneratedStrings {\n")
  set(depends "")
  foreach(table IN LISTS tables)
    set(file "${resources_dir}/strings/en/${table}.json")
    list(APPEND depends "${file}")
    file(READ "${file}" json)
    string(JSON count LENGTH "${json}")
    string(APPEND strings_h "\nnamespace ${table} {\n\ninline constexpr const char* kTable = \"${table}\";\n\n")
    set(entries "")
    math(EXPR last "${count} - 1")
    foreach(index RANGE ${last})
      string(JSON key MEMBER "${json}" ${index})
      string(JSON text GET "${json}" "${key}")
      tezmo_accessor_name("${key}" name)
      tezmo_cpp_literal("${key}" key_literal)
      tezmo_cpp_literal("${text}" text_literal)
      string(APPEND strings_h "// ${key}\ninline const std::string& ${name}() {\n"
        "  static const std::string value = localizedString(kTable, ${key_literal}, ${text_literal});\n"
        "  return value;\n}\n")
      string(APPEND entries "      {${key_literal}, ${text_literal}},\n")
    endforeach()
    string(APPEND strings_h "\n// Every key of the table with its English text.\n"
      "inline const std::vector<StringTableEntry>& entries() {\n"
      "  static const std::vector<StringTableEntry> all{\n${entries}  };\n  return all;\n}\n\n"
      "}  // namespace ${table}\n")
  endforeach()
  string(APPEND strings_h "\n}  // namespace tz::GeneratedStrings\n")

  set(colors_file "${resources_dir}/colors.json")
  list(APPEND depends "${colors_file}")
  file(READ "${colors_file}" colors_json)
  string(JSON color_count LENGTH "${colors_json}")
  set(symbols_h "// Generated from ${shown_dir}/colors.json and icons/assets; do not edit.\n#pragma once\n\n")
  string(APPEND symbols_h "#include <vector>\n\n#include \"app/resources/asset_symbol.h\"\n\nnamespace tz::AssetSymbols {\n\n")
  set(names "")
  math(EXPR last "${color_count} - 1")
  foreach(index RANGE ${last})
    string(JSON asset MEMBER "${colors_json}" ${index})
    tezmo_accessor_name("${asset}" name)
    string(APPEND symbols_h "// ${asset}\ninline const AssetSymbol& ${name}() {\n"
      "  static const AssetSymbol value{\"${asset}\", AssetSymbol::Kind::color};\n  return value;\n}\n")
    string(APPEND names "      ${name}(),\n")
  endforeach()
  file(GLOB image_files CONFIGURE_DEPENDS RELATIVE "${resources_dir}/icons/assets" "${resources_dir}/icons/assets/*.json")
  list(SORT image_files)
  foreach(image_file IN LISTS image_files)
    list(APPEND depends "${resources_dir}/icons/assets/${image_file}")
    string(REGEX REPLACE "\\.json$" "" asset "${image_file}")
    tezmo_accessor_name("${asset}" name)
    string(APPEND symbols_h "// ${asset}\ninline const AssetSymbol& ${name}() {\n"
      "  static const AssetSymbol value{\"${asset}\", AssetSymbol::Kind::image};\n  return value;\n}\n")
    string(APPEND names "      ${name}(),\n")
  endforeach()
  string(APPEND symbols_h "\n// Every colour and image of the catalogue.\n"
    "inline const std::vector<AssetSymbol>& all() {\n"
    "  static const std::vector<AssetSymbol> values{\n${names}  };\n  return values;\n}\n\n"
    "}  // namespace tz::AssetSymbols\n")

  # Rewrite only on change so that a fresh configure does not rebuild everything.
  foreach(pair "generated_strings.h;strings_h" "asset_symbols.h;symbols_h")
    list(GET pair 0 file_name)
    list(GET pair 1 variable)
    set(path "${output_dir}/app/resources/${file_name}")
    set(old "")
    if(EXISTS "${path}")
      file(READ "${path}" old)
    endif()
    if(NOT old STREQUAL "${${variable}}")
      file(WRITE "${path}" "${${variable}}")
    endif()
  endforeach()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${depends})
endfunction()
