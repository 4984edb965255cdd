#pragma once

// Registers every serialisable class of the system with the class registry:
// Core, Math, SG, EFX, Rend, then the image resource of Img.
void registerAllClasses();
