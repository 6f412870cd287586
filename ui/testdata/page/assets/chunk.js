export function badge() {
  const badge = document.createElement("img");
  badge.src = "/assets/icon.png";
  badge.alt = "NUBREL";
  return badge;
}
