import type { ComponentType } from 'react';
import type { StudyCard } from '../studyCard';

export interface CardRendererProps {
  card: StudyCard;
  revealed: boolean;
}

export type CardRenderer = ComponentType<CardRendererProps>;
