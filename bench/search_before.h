// The square search as it stood before the dense scoring pass, for measuring the two side by side.
// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>

#include "core/square_search.h"

namespace before {

// The earlier SearchSquare: same request (its cribs ignored), same kind of result. For benchmarks only.
bifid::SearchResult SearchSquare(const bifid::SearchRequest& request, const std::atomic<bool>& stop);

}  // namespace before
