#pragma once
// The game's sounds, each synthesised from scratch.
#include "tools/soundgen/Dsp.h"

namespace soundgen {

constexpr int EFFECT_RATE = 44100;
constexpr int MUSIC_RATE = 22050;

// Effects (EFFECT_RATE).
Buffer Click();         // an item taken into the hand
Buffer Click3();        // an ingredient collected, a lid opened, a menu choice
Buffer Shutter();       // a metal roller shutter rolling down onto its sill
Buffer Extinguisher();  // pressurised spray; loops seamlessly
Buffer Knock();         // three heavy blows of a fist on a wooden door
Buffer Scary();         // the screamer's sting
Buffer Door();          // a door swinging on dry hinges
Buffer Lock();          // a lock bolt turning
Buffer CardReader();    // a payment terminal's two-tone beep
Buffer Switch();        // a wall switch or appliance toggle
Buffer Grill();         // the grill's burner catching
Buffer Wrap();          // paper wrapped around a shawarma
Buffer Drink();         // a can opened / a cup set down
Buffer Monitor();       // a camera monitor switching channel
Buffer Refill();        // meat dropped onto the spit tray

// Music (MUSIC_RATE), each loops seamlessly.
Buffer MusicNightShift();  // BG1
Buffer MusicHeartbeat();   // BG2
Buffer MusicLullaby();     // BG3

}  // namespace soundgen
