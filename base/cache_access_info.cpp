/*
 * Stamps a default-built element with the current tick count.
 */
#include "base/cache_access_info.h"

#include "platform/window/user.h"

TCacheAccessInfo::TCacheAccessInfo() : LastUse(static_cast<std::int32_t>(GetTickCount())) {}
