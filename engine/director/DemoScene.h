#pragma once
// A small scene of the engine's own (colour layers, moving sprites, a text label) that
// the desktop runner shows before the game is wired in, and that benchmarks can use.
namespace eng {

class Scene;

Scene* makeDemoScene();

} // namespace eng
