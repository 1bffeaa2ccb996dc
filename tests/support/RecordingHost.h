/*
 * Stands in for the host in tests, keeping a text log of the calls it receives.
 */
#pragma once

#include "platform/engine/HostBridge.h"

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace golfview::testing {

// Records every host call as "method(arg, arg)"; can be told to fail like a missing host class.
class RecordingHost : public platform::HostBridge {
public:
    void CallStatic(std::string_view className, std::string_view method,
                    std::span<const double> arguments) override {
        // Set before the throw, so a failing call still leaves its class name but no entry in
        // Calls.
        LastClass = std::string(className);
        if (FailWith) throw std::runtime_error(*FailWith);
        std::string call(method);
        call += '(';
        for (std::size_t i = 0; i < arguments.size(); ++i) {
            if (i > 0) call += ", ";
            // to_string writes six decimals, so 1 is logged as "1.000000".
            call += std::to_string(arguments[i]);
        }
        call += ')';
        Calls.push_back(call);
        // Runs last, so the callback already finds its call in Calls.
        if (OnCall) OnCall(call);
    }

    std::vector<std::string> Calls;
    std::string LastClass;
    std::optional<std::string> FailWith;
    std::function<void(const std::string&)> OnCall;
};

}  // namespace golfview::testing
