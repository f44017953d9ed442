// The production platform on Linux: terminal, ALSA sidetone, monotonic timer,
// UTC clock, memory figure and keying ports.
#pragma once
