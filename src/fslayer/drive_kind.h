// Drive kinds as the opens see them. An open for reading and writing first tests removable
// media for writability and refuses CD-ROMs outright. The native POSIX build knows fixed
// disks only; tests impose another kind so that those paths run on any machine.
#pragma once

enum class DriveKind { kFixed, kRemovable, kCdRom, kOther };

// The kind of the drive that `path` lives on (an imposed kind when a test set one).
DriveKind OSDriveKind(const char* path);

void OSImposeDriveKindForTesting(DriveKind kind);
void OSClearImposedDriveKind();
