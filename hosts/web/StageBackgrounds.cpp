/*
 * Asks for each stage's backgrounds at most once, even after a failed fetch, and tracks the
 * unanswered requests that holding() reports.
 */
#include "hosts/web/StageBackgrounds.h"

#include "engine/core/Log.h"

namespace skyfront::web {

void StageBackgrounds::want(int stage) {
    if (stage < 1 || stage > 9 || !asked_.insert(stage).second) return;
    // Marked before the fetch, so an answer arriving during the call is not dropped.
    pending_.insert(stage);
    fetch_(stage);
}

void StageBackgrounds::ready(int stage, bool ok) {
    if (!pending_.erase(stage)) return;
    if (ok) ENG_LOG("web: the backgrounds of stage %d are here", stage);
    else ENG_ERROR("web: the backgrounds of stage %d could not be fetched; its battle goes on without them", stage);
}

} // namespace skyfront::web
