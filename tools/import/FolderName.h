#pragma once

#include <string>

namespace golfview::tools::import {

// A name for a folder from any text (a course's or a loop's name, an id): lower-case ASCII
// letters and digits in words joined by "-", accented Latin letters by their base letter; at
// most 60 characters; empty when nothing of the text is left.
std::string FolderName(const std::string& text);

}  // namespace golfview::tools::import
