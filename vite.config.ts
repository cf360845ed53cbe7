import { defineConfig, type Plugin } from 'vite';
import react from '@vitejs/plugin-react';
import tailwindcss from '@tailwindcss/vite';
import sharedConstants from './ui/platform/sharedConstants.json';

// The document's start-up colour is the window's, written once for host and page.
function windowBackground(): Plugin {
  return {
    name: 'tavori-window-background',
    transformIndexHtml: (html) => html.replaceAll('%TAVORI_WINDOW_BACKGROUND%', sharedConstants.windowBackground),
  };
}

// The page is embedded into the program; every asset is served from the same origin.
export default defineConfig({
  root: 'ui',
  base: '/',
  plugins: [react(), tailwindcss(), windowBackground()],
  build: {
    outDir: '../build/page-dist',
    emptyOutDir: true,
    assetsInlineLimit: 0,
    chunkSizeWarningLimit: 4096,
    rollupOptions: { output: { inlineDynamicImports: true } },
  },
});
