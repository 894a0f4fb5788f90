/*
 * Passes whatever a responder leaves unhandled along the chain: every default handler calls the
 * same method on nextResponder() with its arguments unchanged, and a null next responder ends the
 * walk without effect. An override therefore stops an event there unless it calls the base method
 * itself.
 */
#include "ui/responder.h"

void Responder::touchesBegan(const TouchSet& touches, const TouchEvent& event) {
  if (Responder* next = nextResponder()) next->touchesBegan(touches, event);
}

void Responder::touchesMoved(const TouchSet& touches, const TouchEvent& event) {
  if (Responder* next = nextResponder()) next->touchesMoved(touches, event);
}

void Responder::touchesEnded(const TouchSet& touches, const TouchEvent& event) {
  if (Responder* next = nextResponder()) next->touchesEnded(touches, event);
}

void Responder::touchesCancelled(const TouchSet& touches, const TouchEvent& event) {
  if (Responder* next = nextResponder()) next->touchesCancelled(touches, event);
}

void Responder::pressesBegan() {
  if (Responder* next = nextResponder()) next->pressesBegan();
}

void Responder::keyDown(int scancode) {
  if (Responder* next = nextResponder()) next->keyDown(scancode);
}

void Responder::keyUp(int scancode) {
  if (Responder* next = nextResponder()) next->keyUp(scancode);
}
