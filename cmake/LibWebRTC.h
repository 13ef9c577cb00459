// Given to every file that includes libwebrtc's headers. The library is built without its debug checks, which add
// members to its classes, so its headers must see them off in every build of ours. A debug build keeps its own
// assertions: NDEBUG stands only while the header that decides is read. One header decides a layout by NDEBUG alone:
// rtc_base/physical_socket_server.h, whose sockets a debug build would give a member that the library's lack. Nothing
// of ours includes it; a debug build must not.
#pragma once

#ifdef NDEBUG
#include <rtc_base/checks.h>
#else
#define NDEBUG
#include <rtc_base/checks.h>
#undef NDEBUG
// The headers read <cassert> under NDEBUG too: read again, it gives assert back.
#include <cassert>
#endif

#if RTC_DCHECK_IS_ON
#error "libwebrtc's headers must not turn its debug checks on"
#endif
