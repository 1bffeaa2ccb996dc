#pragma once

#include <span>
#include <string_view>

namespace golfview::platform {

// The host application's side of the bridge: static methods of a host class called by name
// with double arguments. A failure inside the host is raised as an exception.
class HostBridge {
public:
    virtual ~HostBridge() = default;
    virtual void CallStatic(std::string_view className, std::string_view method,
                            std::span<const double> arguments) = 0;
    // Events beyond the host class's methods, with a text (a load that failed, and why). Hosts
    // that take none ignore them.
    virtual void Notify(std::string_view /*event*/, std::string_view /*text*/) {}
};

}  // namespace golfview::platform
