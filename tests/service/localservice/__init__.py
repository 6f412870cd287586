"""The service's HTTPS API and events WebSocket on loopback, with a control API for tests."""
