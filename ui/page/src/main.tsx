import { createRoot } from "react-dom/client";
import { App } from "./App";
import { shellContext } from "./context";
import { PageProvider } from "./pageContext";
import { PageStore } from "./store";
import "./styles.css";

const ctx = shellContext(new PageStore());

createRoot(document.getElementById("root")!).render(
  <PageProvider ctx={ctx}>
    <App />
  </PageProvider>,
);
