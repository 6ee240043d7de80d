#pragma once

#include "combine/subject.h"

namespace tz {

// Base of model objects whose Published properties announce every change
// through objectWillChange() before the new value is stored.
class ObservableObject {
 public:
  virtual ~ObservableObject() = default;

  // A shared handle to the object's will-change subject.
  const PassthroughSubject<Void>& objectWillChange() const { return objectWillChange_; }

 private:
  PassthroughSubject<Void> objectWillChange_;
};

}  // namespace tz
