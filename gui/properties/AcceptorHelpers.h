#pragma once
// What every acceptor does with its value's class: the help text.

class PropertyValue;
class QWidget;

// Gives the widget the class's description as its "What's This" text.
void describe(QWidget *widget, const PropertyValue *value);
