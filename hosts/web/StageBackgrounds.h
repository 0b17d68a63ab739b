#pragma once
// Each stage's two large backgrounds stay out of the page's first download; the page
// fetches them when the game is about to need them. The game names its next battle in the
// store ("selectIndex": stage select's choice, or the next stage after a win) at least one
// screen before it builds that battle, so the host asks for a stage as soon as the store
// names it, and holds the game's frames while a fetch runs: a battle never starts without
// its pictures, and frame numbers (replays) are the same however long the fetch takes.
#include <functional>
#include <set>

namespace skyfront::web {

class StageBackgrounds {
public:
    // `fetch` asks the page for a stage's files; ready() comes back later.
    explicit StageBackgrounds(std::function<void(int stage)> fetch) : fetch_(std::move(fetch)) {}
    // The stage the store names now (anything outside 1..9 is ignored).
    void want(int stage);
    // The page has written the stage's files (ok) or gave up on them (the battle then logs
    // its missing pictures and goes on).
    void ready(int stage, bool ok);
    bool holding() const { return !pending_.empty(); }

private:
    std::function<void(int)> fetch_;
    std::set<int> asked_, pending_;
};

} // namespace skyfront::web
