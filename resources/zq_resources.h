// The pictures compiled into the panel (splash, window icons, logos, button icons, About picture).
#ifndef RESOURCES_ZQ_RESOURCES_H
#define RESOURCES_ZQ_RESOURCES_H

// Registers the compiled-in pictures; call once at start, before the first one is loaded.
void zq_initResources();

#endif // RESOURCES_ZQ_RESOURCES_H
