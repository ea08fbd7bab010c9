#pragma once
// The game's door to the engine: the components (objects, scripts, UI,
// rendering, audio, physics, movers, animators, tweens) and the script-facing
// calls (Time, Input, Objects, Scenes, Templates, Settings, BestRuns, Random, Debug,
// Application, Audio, Tween, UI, RenderSettings, ScreenCapture). Game code
// includes this, never platform/Engine.h, which is the engine's own and the
// front ends'.

#include "platform/Animator.h"
#include "platform/Application.h"
#include "platform/Audio.h"
#include "platform/BestRuns.h"
#include "platform/GameObject.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/Math.h"
#include "platform/PathMover.h"
#include "platform/Physics.h"
#include "platform/Random.h"
#include "platform/Render.h"
#include "platform/Scenes.h"
#include "platform/ScreenCapture.h"
#include "platform/Script.h"
#include "platform/Settings.h"
#include "platform/Time.h"
#include "platform/Trace.h"
#include "platform/Tween.h"
#include "platform/UI.h"
#include "platform/Wires.h"
