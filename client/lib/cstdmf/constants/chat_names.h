#pragma once

#include <string_view>

// XMPP namespaces, element and form-field names of the chat.
namespace ChatNames {
inline constexpr std::string_view blockingNamespace = "urn:xmpp:blocking";               // XEP-0191
inline constexpr std::string_view resultSetNamespace = "http://jabber.org/protocol/rsm"; // XEP-0059
inline constexpr std::string_view resultSetElement = "set";
// The game service's own stanza extensions. The chat server must use the
// same host; it is configured here once for every use.
inline constexpr std::string_view extensionNamespace = "http://seaclient.example/xmpp";
inline constexpr std::string_view extensionNamespaceV2 = "http://seaclient.example/xmpp#v2";
inline constexpr std::string_view overriddenAffiliation = "overriden-affiliation";
// Channels whose name contains this are not stored; loaded names get it in front.
inline constexpr std::string_view temporaryChannelMark = "temp#";

// The XEP-0045 room-configuration form and its values.
inline constexpr std::string_view trueValue = "true";
inline constexpr std::string_view falseValue = "false";
inline constexpr std::string_view history = "hist";
inline constexpr std::string_view defaultList = "Default";
inline constexpr std::string_view roomName = "muc#roomconfig_roomname";
inline constexpr std::string_view membersOnly = "muc#roomconfig_membersonly";
inline constexpr std::string_view passwordProtectedRoom = "muc#roomconfig_passwordprotectedroom";
inline constexpr std::string_view roomSecret = "muc#roomconfig_roomsecret";
inline constexpr std::string_view publicRoom = "muc#roomconfig_publicroom";
inline constexpr std::string_view allowInvites = "muc#roomconfig_allowinvites";
inline constexpr std::string_view persistentRoom = "muc#roomconfig_persistentroom";
inline constexpr std::string_view surviveReboot = "muc#roomconfig_survive_reboot";
inline constexpr std::string_view maxUsers = "muc#roomconfig_maxusers";
inline constexpr std::string_view maxUsersValue = "200";
} // namespace ChatNames
