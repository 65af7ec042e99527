// Reading in either Chinese script: the tree, the article and the properties
// shown simplified or traditional whatever the document stores, through
// OpenCC's phrase tables.
#pragma once

#include <QString>
#include <optional>
#include <string_view>

namespace qbx {

enum class ChineseScript { Stored, Simplified, Traditional };

// "stored", "simplified", "traditional"; nothing for another name.
std::optional<ChineseScript> ChineseScriptNamed(std::string_view name);

// `text` in `script`; Stored returns it as it is. When OpenCC's tables cannot
// be loaded the text stays as stored.
QString ConvertScript(ChineseScript script, const QString& text);

// What a search in a view shown in `script` also looks for: the needle in the
// other script, or nothing when the view is as stored or it reads the same.
std::optional<QString> OtherScriptNeedle(ChineseScript script, const QString& needle);

}  // namespace qbx
