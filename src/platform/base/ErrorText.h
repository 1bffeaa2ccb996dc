#pragma once

#include <exception>
#include <string>

namespace golfview::platform {

// The message of an error, as what() gives it.
std::string ErrorMessage(const std::exception_ptr& error);

// The full text of an error: its type and its message ("std::runtime_error: text").
std::string FullErrorText(const std::exception_ptr& error);

}  // namespace golfview::platform
