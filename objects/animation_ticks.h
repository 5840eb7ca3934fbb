#pragma once
// What the two animation objects share: their frame ticks and media-ended
// messages on the book's timer, the registries the dispatcher steps them
// from, and the report of a damaged animation file.
//
// A tick names its object by id (Value1, the dispatcher's key, and Param1)
// and carries the object's tick generation in Param2: stopping an animation
// starts a new generation, so ticks still queued for the old one are let
// go when they come. (Removing them by object id would also take queued
// actions whose key happens to equal the id.)

#include <cstdint>
#include <string>

#include "base/timer_manager.h"
#include "book/object_element.h"

// The string of the message about a damaged animation file.
constexpr int kDamagedAnimationString = 14735;

// Posts a tick of the kind for the object after `delay` ms.
void PostAnimationTick(TObjectElement& object, std::int32_t kind, std::int32_t delay, std::int32_t generation);
// Tells the book that the object's media ended (kind 10, at once).
void PostMediaEnded(TObjectElement& object);
// Enters the object in the book's list of the kind (FlcAnimations or
// BitmapAnimations) when the list exists, and takes it out again.
void RegisterAnimation(TObjectElement& object, bool flc);
void UnregisterAnimation(TObjectElement& object, bool flc);
// The damaged-file message over the page window, once per object and file.
void ReportDamagedAnimation(TObjectElement& object, const std::string& file);
