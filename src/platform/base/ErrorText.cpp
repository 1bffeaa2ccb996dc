/*
 * Turns a caught exception into text by rethrowing it and catching it by type, with or without the
 * readable type name in front.
 */
#include "platform/base/ErrorText.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace golfview::platform {
namespace {

std::string Demangle(const char* name) {
    int status = 0;
    // The demangled name is allocated with malloc, so it must be released with free. On failure
    // the raw name is used.
    std::unique_ptr<char, decltype(&std::free)> demangled(
        abi::__cxa_demangle(name, nullptr, nullptr, &status), &std::free);
    return status == 0 && demangled ? std::string(demangled.get()) : std::string(name);
}

}  // namespace

std::string ErrorMessage(const std::exception_ptr& error) {
    try {
        // The pointer must not be null, since rethrowing a null exception pointer is undefined.
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown error";
    }
}

std::string FullErrorText(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return Demangle(typeid(e).name()) + ": " + e.what();
    } catch (...) {
        const std::type_info* type = abi::__cxa_current_exception_type();
        return (type ? Demangle(type->name()) : std::string("unknown")) + ": unknown error";
    }
}

}  // namespace golfview::platform
