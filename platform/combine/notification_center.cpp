/*
 * Implements the in-process notification centre on one shared subscriber list. post() hands every
 * notification to each entry. Each publisher() subscription adds an entry that drops a
 * notification when its name differs, or when its sender differs and an object was given.
 */
#include "combine/notification_center.h"

#include "combine/subscriber_list.h"

namespace tz {

struct NotificationCenter::Core {
  std::shared_ptr<detail::SubscriberList<Notification>> list =
      std::make_shared<detail::SubscriberList<Notification>>();
};

NotificationCenter::NotificationCenter() : core_(std::make_shared<Core>()) {}

NotificationCenter::~NotificationCenter() = default;

NotificationCenter& NotificationCenter::defaultCenter() {
  // Never destroyed: observers may be cancelled while static objects go away.
  static NotificationCenter& center = *new NotificationCenter();
  return center;
}

void NotificationCenter::post(const std::string& name, Notification::UserInfo userInfo,
                              const void* object) const {
  post(Notification{name, object, std::move(userInfo)});
}

void NotificationCenter::post(const Notification& notification) const {
  core_->list->send(notification);
}

Publisher<Notification> NotificationCenter::publisher(std::string name, const void* object) const {
  // Each subscription holds the list by shared pointer, so its entry can still be removed after
  // the centre's core is gone.
  auto list = core_->list;
  return Publisher<Notification>(
      [list, name = std::move(name), object](Publisher<Notification>::Receiver receive) {
        auto entry = list->add([name, object, receive](const Notification& notification) {
          if (notification.name != name) return;
          // A null filter object accepts every sender, including notifications posted without one.
          if (object != nullptr && notification.object != object) return;
          receive(notification);
        });
        return list->cancellableFor(entry);
      });
}

}  // namespace tz
