#pragma once
// Video-memory figures from the driver's memory-information extensions, for log reports only.
namespace osbn::overlay {

struct VramMb {
    double used = -1.0;   // -1: no used figure
    double total = -1.0;  // -1: no figure at all
};

// Needs the overlay's GL context current. Never fails: a driver without the NVX or ATI queries
// gives (-1, -1); the errors those queries raise are read and cleared.
VramMb get_vram_mb();

}  // namespace osbn::overlay
