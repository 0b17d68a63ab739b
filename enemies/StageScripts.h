#pragma once
// Stage scripts as data, and the one interpreter that plays them.
//
// A script is a list of triggers evaluated in order once per frame:
//   - at:     fires in every frame in which the map Y equals one of its values exactly;
//   - window: while A > map Y > B, its counter goes up by 1 each frame and, once above
//             the threshold, the rows are spawned and the counter goes back to 0;
//   - clock:  the same on the stage clock (stage 9), spawning when the counter equals
//             the threshold.
// The four counters are shared by all windows of a stage and never reset when a window
// ends, so a window that reuses a counter starts from what the previous one left.
#include <functional>
#include <vector>

#include "engine/core/Geometry.h"

namespace enemies {

// A point of a spawn row: fixed map coordinates, or X with Y = 720 + d - map Y
// (d points above the top edge of the screen whatever the scroll).
struct ScriptPoint {
    float x = 0, y = 0;
    bool top = false;
};

enum class RowWhen { Always, FirstPlay, NotFirstPlay };

struct SpawnRow {
    int kind = 0;
    int variant = 0;
    float speed = 0;
    ScriptPoint start;
    ScriptPoint end;
    RowWhen when = RowWhen::Always;
    std::vector<float> xChoices; // non-empty: start X picked by lrand48 mod size
    bool shiftEnd = false;       // with xChoices: the end moves over by as much as the start
};

enum class TriggerType { At, Window, Clock };

struct Trigger {
    TriggerType type = TriggerType::At;
    std::vector<float> ys;   // At: the map Y values
    float a = 0, b = 0;      // Window / Clock: a > value > b
    int counter = 0;         // 0..3
    int threshold = 0;
    std::vector<SpawnRow> rows;
    bool thenSetMapY = false; // At: the map Y becomes -1 afterwards (first group at Y 0)
};

struct StageScript {
    std::vector<Trigger> triggers;
};

// Stages 1..9; null otherwise.
const StageScript* stageScript(int stage);

// Counters and the clock of the running stage.
struct ScriptState {
    int counters[4] = {0, 0, 0, 0};
    float clock = 0;
};

// One resolved create_enemy call.
struct SpawnCall {
    int kind, variant;
    float speed;
    eng::Vec2 start, end;
};

// Runs one frame of the stage's script against the current map Y. Stage 9 advances and
// wraps the clock. Returns true when the script wants the map Y set to -1.
bool runStageScript(int stage, ScriptState& st, float mapY, bool firstPlay,
                    const std::function<void(const SpawnCall&)>& spawn);

} // namespace enemies
