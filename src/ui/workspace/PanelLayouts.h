#pragma once

#include "ui/workspace/WorkspaceGeometry.h"

// Where the controls of the strips and of the metronome go in their panels, and how high that makes the panels.
// A slot that a layout has no room for is empty.
namespace corvane
{
struct StripLayout
{
    WorkspaceRect title, meter, gain, info, detail, plugins, processing;
    WorkspaceRect mute;    ///< Not in the headphones strip.
    WorkspaceRect monitor; ///< Only in the headphones strip.
    WorkspaceRect tuner;
    int height = 0;
};

struct MetronomeLayout
{
    WorkspaceRect start, tempo, meter, pulse, apply, beats, clickMode, status;
    WorkspaceRect clickGain, autoGain, info, detail, clickCaption;
    int height = 0;
};

StripLayout layoutChannelStrip (int width, bool compactMixer, bool headphones, bool tuner, bool studio,
                                bool compactStudio);

MetronomeLayout layoutMetronomePanel (int width, bool studio);
} // namespace corvane
