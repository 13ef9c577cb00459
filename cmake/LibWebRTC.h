// Given to every file that includes libwebrtc's headers. The library is built without its debug checks, which add
// members to its classes, so its headers must see them off in every build of ours. A debug build keeps its own
// assertions: NDEBUG stands only while the header that decides is read.
#pragma once

#ifdef NDEBUG
#include <rtc_base/checks.h>
#else
#define NDEBUG
#include <rtc_base/checks.h>
#undef NDEBUG
#endif

#if RTC_DCHECK_IS_ON
#error "libwebrtc's headers must not turn its debug checks on"
#endif
