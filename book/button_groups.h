#pragma once
// What the object manager needs of a button that may belong to a group of
// toggle buttons; the button kind implements it.

#include <cstdint>

class TGroupButton {
 public:
  virtual ~TGroupButton() = default;
  // Modes 1 and 3 are toggle buttons that belong to their group.
  static constexpr int kToggle = 1;
  static constexpr int kToggleWithField = 3;

  virtual std::int16_t ButtonGroup() const = 0;
  virtual int ButtonMode() const = 0;
  virtual bool InitiallyPressed() const = 0;
  virtual bool IsPressed() const = 0;
  // The pressed state and the data's state value.
  virtual void SetPressed(bool pressed, std::int32_t stateValue) = 0;

  bool InGroup() const { return ButtonMode() == kToggle || ButtonMode() == kToggleWithField; }
};
