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
};

}  // namespace golfview::platform
