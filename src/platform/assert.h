// Debug-only assertion: release builds keep running on a documented fallback instead.
#pragma once
#include <cassert>

#ifdef VS_DEBUG
#define VS_ASSERT(cond) assert(cond)
#else
#define VS_ASSERT(cond) ((void)0)
#endif
